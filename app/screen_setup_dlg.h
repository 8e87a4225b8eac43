// The main panel in Qt Widgets: a view of the panel model (panel/panel_model.h). Every
// setting the tool knows, grouped by what it configures on the screen, with one Set
// button per group. The handlers hand the controls' values to the model and forward the
// buttons; the model builds the frames, runs the sends on its worker and words every
// outcome, and the panel shows what it reports. The handlers of each group live in a file
// of their own: link_group.cpp, clock_group.cpp, message_group.cpp, picture_handlers.cpp,
// simulator_group.cpp, and send_view.cpp for the send under way.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/control_ids.h"
#include "app/port_choices.h"
#include "panel/panel_model.h"
#include "picture/picture_slots.h"
#include "port/serial_port.h"
#include "port/serial_session.h"
#include "simulator/weight_simulator.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QTimer;
class QTranslator;

namespace screensetup {

class DotMatrix;
class MessageEdit;
class PortSelector;
class Selector;

// The files the panel asks the operator for.
enum class FileChoice { OpenPicture, OpenMessage, SaveMessage, SavePicture };
// Returns the chosen file's full path, or an empty string when the operator cancels.
// folder: where the dialog starts, the folder last used for that kind of file.
using FileChooser = std::function<QString(FileChoice, QWidget* parent, const QString& folder)>;

// Asks a question (panel/panel_model.h) with its text; true for yes.
using Asker = std::function<bool(Question, QWidget* parent, const QString& text)>;

// What the panel works with; every part left empty takes the real one.
struct PanelSetup {
    PortFactory makePort;    // the port of each session and simulator run: NamedSerialPort
    Pause* pause = nullptr;  // the waits between pieces of a frame: SleepPause
    std::optional<std::filesystem::path> fontFolder;  // given by --fonts
    FileChooser chooseFile;                           // QFileDialog
    Asker ask;                                        // QMessageBox
    PortLister listPorts;                             // the ports after COM30: DetectedPortChoices
    QString demoPort;  // the demo's virtual screen: offered and selected at start
};

class CScreenSetupDlg : public QDialog, public SimulatorObserver {
    Q_OBJECT

  public:
    static constexpr int kClockPeriodMs = 600;
    // The text preview is drawn once typing has paused this long.
    static constexpr int kTextPreviewDelayMs = 150;
    // A send still on its way after this long shows a progress window with Cancel.
    static constexpr int kProgressDelayMs = 1000;

    explicit CScreenSetupDlg(PanelSetup setup = {}, QWidget* parent = nullptr);
    ~CScreenSetupDlg() override;

    const PanelValues& Values() const { return model_->Values(); }
    // A send is on its way: the panel takes no input until it has ended.
    bool Sending() const { return model_->Sending(); }
    bool ClockRunning() const;
    QString StatusText() const;

    // Labels the panel in a language (0 Chinese, 1 English) without telling the screen,
    // keeping every selection: for screenshots.
    void ShowLanguage(int languageIndex);

    // Sizes the window, its frame included, to the panel's whole size where room holds
    // it, else to room, with the settings scrolling. Showing the panel fits it to its
    // screen unless this was called before; a language change fits it again. Before the
    // panel is first shown its controls have no size: call it once it is shown. Returns
    // the size asked for, which a shown window reports only once the system has made it.
    QSize FitWithin(const QSize& room);
    const std::optional<QSize>& Room() const { return room_; }
    // The window manager's frame around the panel: measured once shown, else a guess.
    QSize FrameRoom() const;

    // Offers the demo's virtual screen after the detected ports and selects it.
    void UseDemoPort(const QString& device);

    // The panel's context menu: the About item below a separator.
    std::unique_ptr<QMenu> CreatePanelMenu();
    // A picture preview's context menu: clear, invert, save as BMP, import.
    std::unique_ptr<QMenu> CreatePictureMenu(SlotKind slot);

    // SimulatorObserver: called from the simulator's worker.
    int ProtocolIndex() override { return protocolIndex_.load(); }
    int ReadingIndex() override { return readingIndex_.load(); }
    void SetRunning(bool running) override;
    void SimulationEnded(const SimulationOutcome& outcome) override;

    void done(int result) override;
    void setVisible(bool visible) override;

  public slots:
    void OnTimer();
    void OnLanguageChanged();
    void OnSetLinkSettings();
    void OnSetClock();
    void OnSetDisplayMode();
    void OnSendTextMessage();
    void OnLoadMessageText();
    void OnSaveMessageText();
    void OnImportPicture(SlotKind slot);
    void OnLogoModeChosen(int mode);
    void OnNoSignalModeChosen(int mode);
    void OnSetPictureMessage();
    void OnSetLogo();
    void OnSetNoSignal();
    void OnStartSimulation();
    void OnStopSimulation();
    void OnAbout();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Building and labelling (panel_layout.cpp, panel_labels.cpp).
    void CreateControls();
    void ApplyUiTexts(int languageIndex, bool emptySelectors);
    // Labels the panel in a language; every selector keeps its choice.
    void Relabel(int languageIndex);
    // Leaves no button drawn as the default unless it has the focus.
    void ClearDefaultButton();
    void OnInitDialog();

    // Copies every control into the model's values (save) or the values into the controls.
    void UpdateData(bool save);

    // The send (send_view.cpp): hands the controls to the model and starts the command;
    // nothing while a send is on its way.
    void StartSend(PanelCommand command, int languageChoice = -1);
    void OnSendStarted();
    // Draws every button disabled for the send, or gives each back the state its group
    // gives it.
    void HoldButtons(bool hold);
    // The status and the progress window as the model words the send now.
    void ShowSendUnderWay();
    void OnSendProgress(std::size_t written, std::size_t total);
    void OnSendEnded(PanelCommand command, const SendResult& result);
    void CloseAfterSend();
    // Whether event is input to the panel, which a send drops.
    bool DropsDuringSend(QObject* watched, QEvent* event) const;
    int ShownLanguage() const { return model_->Language(); }
    QString UiText(int index) const;
    QString UiText(PanelText text) const;
    // The questions before closing; false when the panel stays open.
    bool MayClose();
    void ShowRunning(bool running);
    // Start, Stop and the buttons a streaming simulator holds, by whether it streams.
    void ShowSimulatorButtons();
    void SetStatus(const QString& text);
    // The previews: each picture slot as the screen will light it, and the message as
    // the font files draw it, with its frame size and the characters no font file holds.
    void ShowPicturePreviews();
    void ShowTextPreview();
    std::filesystem::path FontFolder() const;
    QString ChooseFile(FileChoice choice);

    // Pictures (picture_handlers.cpp).
    std::pair<QLineEdit*, QLineEdit*> ImportEdits(SlotKind kind) const;  // contrast, fineness
    void ConnectPictureEditing();
    bool PictureEditable(SlotKind kind) const;
    void OnPictureEdited(SlotKind kind);
    void ChangePicture(SlotKind kind, const std::function<void(MonoPicture&)>& change);
    void OnSavePicture(SlotKind kind);
    QString PictureFilter() const;

    QPushButton* Button(int id) const;
    PictureSlot& Slot(SlotKind kind) { return model_->Picture(kind).slot; }

    PanelSetup setup_;
    std::unique_ptr<Pause> ownPause_;
    std::unique_ptr<PanelModel> model_;

    Selector* language_ = nullptr;           // 1113
    PortSelector* port_ = nullptr;           // 1001
    Selector* pcBaud_ = nullptr;             // 1002
    Selector* screenBaud_ = nullptr;         // 1003
    Selector* pcParity_ = nullptr;           // 1004
    Selector* scrollSpeed_ = nullptr;        // 1010
    Selector* screenParity_ = nullptr;       // 1011
    Selector* unit_ = nullptr;               // 1025
    Selector* protocol_ = nullptr;           // 1026
    Selector* reading_ = nullptr;            // 1029
    Selector* direction_ = nullptr;          // 1030
    Selector* stableDelay_ = nullptr;        // 1031
    QLineEdit* time_ = nullptr;              // 1013
    QLineEdit* date_ = nullptr;              // 1014
    QLineEdit* spacing_ = nullptr;           // 1032
    MessageEdit* message_ = nullptr;         // 1005
    QLineEdit* logoEffect_ = nullptr;        // 1093
    QLineEdit* noSignalEffect_ = nullptr;    // 1092
    QLineEdit* logoArea_ = nullptr;          // 1095
    QLineEdit* noSignalArea_ = nullptr;      // 1094
    QLineEdit* pictureEffect_ = nullptr;     // 1096
    QLineEdit* pictureArea_ = nullptr;       // 1097
    QCheckBox* showDate_ = nullptr;          // 1027
    QCheckBox* showTime_ = nullptr;          // 1066
    QCheckBox* showCalendar_ = nullptr;      // 1028
    QButtonGroup* logoModes_ = nullptr;      // 1085, 1086, 1079 by LogoMode
    QButtonGroup* noSignalModes_ = nullptr;  // 1081 ... 1084 by NoSignalMode
    QLabel* status_ = nullptr;
    std::array<DotMatrix*, 3> picturePreviews_{};  // by SlotKind
    DotMatrix* textPreview_ = nullptr;
    QLabel* textPreviewInfo_ = nullptr;
    QTimer* textPreviewDelay_ = nullptr;
    QAction* loadMessage_ = nullptr;  // command 1034
    QAction* saveMessage_ = nullptr;  // command 1033
    QTimer* clock_ = nullptr;         // the clock timer
    QList<QPushButton*> buttons_;     // every button of the panel
    // Qt's own texts in Chinese (standard dialogs, context menus), installed while the
    // panel shows Chinese.
    QTranslator* qtChinese_ = nullptr;

    // The send under way: its progress window, shown once it has taken a second, and the
    // control that had the focus when it began.
    QProgressDialog* progress_ = nullptr;
    QTimer* showProgress_ = nullptr;
    QWidget* sendFocus_ = nullptr;
    QString pictureFolder_;  // where the file dialogs start, by kind of file
    QString messageFolder_;
    bool simulatorRunning_ = false;
    std::optional<QSize> room_;  // the room the window was last fitted to

    // Read by the simulator's worker before every frame.
    std::atomic<int> protocolIndex_{-1};
    std::atomic<int> readingIndex_{-1};
    std::deque<std::string> simulatorPorts_;  // the port of each run not yet ended
    std::unique_ptr<WeightSimulator> simulator_;
};

}  // namespace screensetup
