// The main panel in Qt Widgets: the presenter's view (panel/panel_presenter.h). Every
// setting the tool knows, grouped by what it configures on the screen, with one Set
// button per group. Each group is a class of its own that owns its controls and writes
// each change into the model as it happens (panel_groups.h); the panel places them
// (panel_layout.cpp), labels them (panel_labels.cpp), forwards every command to the
// presenter, and draws what the presenter tells it to (send_view.cpp: the send under way).
#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/port_choices.h"
#include "panel/panel_model.h"
#include "picture/picture_slots.h"
#include "port/serial_port.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressDialog;
class QPushButton;
class QTimer;
class QTranslator;

namespace screensetup {

// Returns the chosen file's full path, or an empty string when the operator cancels.
// folder: where the dialog starts, the folder last used for that kind of file.
using FileChooser = std::function<QString(FileChoice, QWidget* parent, const QString& folder)>;

// Asks a question (panel/panel_model.h) with its text; true for yes.
using Asker = std::function<bool(Question, QWidget* parent, const QString& text)>;

// What the panel works with; every part left empty takes the real one.
struct PanelSetup {
    PortFactory makePort;    // the port of each send and simulator run: NamedSerialPort
    Pause* pause = nullptr;  // the waits between pieces of a frame: SleepPause
    std::optional<std::filesystem::path> fontFolder;  // given by --fonts
    FileChooser chooseFile;                           // QFileDialog
    Asker ask;                                        // QMessageBox
    PortLister listPorts;                             // the ports after COM30: DetectedPortChoices
    QString demoPort;  // the demo's virtual screen: offered and selected at start
};

class CScreenSetupDlg : public QDialog, public PanelHost, public PanelView {
    Q_OBJECT

  public:
    static constexpr int kClockPeriodMs = PanelPresenter::kClockPeriodMs;
    // The text preview is drawn once typing has paused this long.
    static constexpr int kTextPreviewDelayMs = PanelPresenter::kTextPreviewDelayMs;
    // A send still on its way after this long shows a progress window with Cancel.
    static constexpr int kProgressDelayMs = PanelPresenter::kProgressDelayMs;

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

    // Sizes the window, its frame included, to the panel's whole size (its natural size)
    // where room holds it, else to room, with the settings scrolling. The settings groups
    // stand in as many columns (4, 3, 2) as fit room's width in both languages, so the
    // message stays in view, the settings scroll down only, and a language change keeps
    // the arrangement; where not even two fit, they scroll both ways. Showing the panel fits it to
    // its screen unless this was called before. Returns the size asked for, which a shown window
    // reports only once the system has made it.
    QSize FitWithin(const QSize& room);
    const std::optional<QSize>& Room() const { return room_; }
    // The panel's whole size in its language and arrangement, every layout settled: the
    // window's size that shows everything with nothing to scroll.
    QSize NaturalSize();
    // How many columns the settings groups stand in: 4, 3 or 2 (FitWithin).
    int GroupColumns() const { return groupColumns_; }
    // The window manager's frame around the panel: measured once shown, else a guess.
    QSize FrameRoom() const;

    // Offers the demo's virtual screen after the detected ports and selects it.
    void UseDemoPort(const QString& device);

    // The panel's context menu: the About item below a separator.
    std::unique_ptr<QMenu> CreatePanelMenu();
    // A picture preview's context menu: clear, invert, save as BMP, import.
    std::unique_ptr<QMenu> CreatePictureMenu(SlotKind slot);

    // PanelHost: what the groups ask of the panel.
    QWidget* Window() override { return this; }
    PanelPresenter& Presenter() override { return *presenter_; }
    void SetStatus(const QString& text);

    // PanelView: what the presenter asks of the panel (send_view.cpp, screen_setup_dlg.cpp).
    void Show(unsigned parts) override;
    void ShowStatus(const std::string& status) override;
    void EnableButtons(const ButtonStates& states) override;
    void HoldInput(bool hold) override;
    void ShowProgress(const ProgressShown& progress) override;
    void HideProgress() override;
    bool Ask(const QuestionShown& question) override;
    std::filesystem::path ChooseFile(FileChoice choice) override;
    std::unique_ptr<OpenedPicture> ReadPicture(const std::filesystem::path& file) override;
    std::optional<FittingChosen> OfferFitting(const OpenedPicture& picture,
                                              const PictureOptions& options) override;
    void ShowAbout() override;
    void StartTimer(PanelTimer timer, int milliseconds) override;
    void StopTimer(PanelTimer timer) override;
    void Close() override;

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
    void OnSetPictureMessage();
    void OnSetLogo();
    void OnSetNoSignal();
    void OnAbout();
    void OnOpenProfile();
    void OnSaveProfile();
    void OnSendAll();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Building and labelling (panel_layout.cpp, panel_labels.cpp).
    void CreateControls();
    // The settings groups in 4 columns (two rows), 3 or 2.
    void ArrangeGroups(int columns);
    // The natural size in the language that needs more room, each way.
    QSize NaturalSizeInEitherLanguage();
    // Labels the panel in the model's language; every selector keeps its choice. The
    // window keeps its size unless the new texts need more room, which it takes within
    // its room.
    void ApplyUiTexts();
    // The labels alone: the captions and the selectors' words.
    void LabelControls();
    // Leaves no button drawn as the default unless it has the focus.
    void ClearDefaultButton();
    void OnInitDialog();

    // The send (send_view.cpp): starts the command; nothing while a send is on its way.
    void StartSend(PanelCommand command, int languageChoice = -1);
    // Profiles (profile_view.cpp): the buttons' row and their labels.
    QLayout* CreateProfileButtons();
    void LabelProfileButtons();
    // Whether event is input to the panel, which a send drops.
    bool DropsDuringSend(QObject* watched, QEvent* event) const;
    int ShownLanguage() const { return model_->Language(); }
    QString UiText(int index) const;
    QString UiText(PanelText text) const;
    // The file dialog of a kind of file: the chosen file, or empty.
    QString ChooseFileName(FileChoice choice);

    QPushButton* Button(int id) const;
    PictureView& Picture(SlotKind kind) { return *pictures_[static_cast<std::size_t>(kind)]; }

    PanelSetup setup_;
    std::unique_ptr<PanelPresenter> presenter_;
    PanelModel* model_ = nullptr;  // the presenter's

    // The groups, each with its controls.
    std::unique_ptr<LanguageView> language_;
    std::unique_ptr<LinkView> link_;
    std::unique_ptr<ClockView> clock_;
    std::unique_ptr<DisplayModeView> displayMode_;
    std::unique_ptr<MessageView> message_;
    std::array<std::unique_ptr<PictureView>, 3> pictures_;  // by SlotKind
    std::unique_ptr<SimulatorView> simulator_;

    QLabel* status_ = nullptr;
    QList<QPushButton*> buttons_;  // every button of the panel
    // Qt's own texts in Chinese (standard dialogs, context menus), installed while the
    // panel shows Chinese.
    QTranslator* qtChinese_ = nullptr;

    // The presenter's timers, by PanelTimer.
    std::array<QTimer*, 3> timers_{};
    // The send under way: its progress window, and the control that had the focus when
    // it began.
    QProgressDialog* progress_ = nullptr;
    QWidget* sendFocus_ = nullptr;
    bool holding_ = false;   // a send holds the panel
    QString pictureFolder_;  // where the file dialogs start, by kind of file
    QString messageFolder_;
    QString profileFolder_;
    std::optional<QSize> room_;      // the room the window was last fitted to
    QSize natural_;                  // the natural size when the window was last sized
    QGridLayout* groups_ = nullptr;  // the settings groups (ArrangeGroups)
    QHBoxLayout* body_ = nullptr;    // the groups and, beside them, the looped content
    int groupColumns_ = 4;
};

}  // namespace screensetup
