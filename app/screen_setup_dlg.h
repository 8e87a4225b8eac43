// The main panel: every setting the tool knows, grouped by what it configures on the
// screen, with one Set button per group. Handlers gather the panel's values, ask the core
// for the frame and run a serial session; the panel holds no protocol logic.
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
#include "app/panel_values.h"
#include "app/port_choices.h"
#include "app/session_runner.h"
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

// The questions the panel asks before it closes.
enum class Question {
    CloseDuringSend,      // yes: cancel the send; no: wait for it, then close
    CloseUnsavedMessage,  // yes: close; no: stay open
};
using Asker = std::function<bool(Question, QWidget* parent, const QString& text)>;

// What the panel works with; every part left empty takes the real one.
struct PanelSetup {
    PortFactory makePort;    // the port of each session and simulator run: QtSerialPort
    Pause* pause = nullptr;  // the waits between pieces of a frame: SleepPause
    std::optional<std::filesystem::path> fontFolder;  // given by --fonts
    FileChooser chooseFile;                           // QFileDialog
    Asker ask;                                        // QMessageBox
    PortLister listPorts;                             // the ports after COM30: DetectedPortChoices
    QString demoPort;  // the demo's virtual screen: offered and selected at start
};

// The three picture slots, in the order of their groups.
enum class SlotKind { Logo = 0, NoSignal = 1, Message = 2 };

class CScreenSetupDlg : public QDialog, public SimulatorObserver {
    Q_OBJECT

  public:
    static constexpr int kClockPeriodMs = 600;
    // The text preview is drawn once typing has paused this long.
    static constexpr int kTextPreviewDelayMs = 150;

    explicit CScreenSetupDlg(PanelSetup setup = {}, QWidget* parent = nullptr);
    ~CScreenSetupDlg() override;

    const PanelValues& Values() const { return values_; }
    bool ClockRunning() const;
    QString StatusText() const;

    // Labels the panel in a language (0 Chinese, 1 English) without telling the screen,
    // keeping every selection: for screenshots.
    void ShowLanguage(int languageIndex);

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

    // Copies every control into values_ (save) or values_ into the controls.
    void UpdateData(bool save);

    // One serial session off the UI thread while the panel waits for it; the status line
    // then names the command by its text index (TEXT_NAME_...).
    SendResult Send(int commandName, const FrameBuilder& build, bool modemLinesOff = false);
    QString DescribeOutcome(int commandName, const SendResult& sent,
                            const std::string& portName) const;
    // Why a port could not be used: the port layer's reason, or in Chinese its kind.
    QString PortFailure(const PortError& error, const QString& port) const;
    // How a run of the weight simulator ended, in the panel's language.
    QString DescribeSimulation(const SimulationOutcome& outcome, const std::string& portName) const;
    QString UiText(int index) const;
    // The questions before closing; false when the panel stays open.
    bool MayClose();
    bool MessageChanged() const;
    void ShowRunning(bool running);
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
    PictureSlot& Slot(SlotKind kind) { return slots_[static_cast<std::size_t>(kind)]; }

    PanelSetup setup_;
    std::unique_ptr<Pause> ownPause_;
    SessionRunner* runner_ = nullptr;
    PanelValues values_;
    std::array<PictureSlot, 3> slots_{};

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

    int shownLanguage_ = 1;  // the language of the captions shown
    bool sending_ = false;
    bool closePending_ = false;  // the panel was closed during a send
    QString settledMessage_;     // the message as last sent, loaded or saved
    QString pictureFolder_;      // where the file dialogs start, by kind of file
    QString messageFolder_;
    bool simulatorRunning_ = false;

    // Read by the simulator's worker before every frame.
    std::atomic<int> protocolIndex_{-1};
    std::atomic<int> readingIndex_{-1};
    std::deque<std::string> simulatorPorts_;  // the port of each run not yet ended
    std::unique_ptr<WeightSimulator> simulator_;
};

}  // namespace screensetup
