// The panel's groups, one class each, every one owning its controls and bound to the panel
// model's values (group_view.h); their commands go to the presenter. The panel's layout
// (panel_layout.cpp) places the controls; the panel (screen_setup_dlg.h) wires the Set
// buttons and implements the presenter's view.
#pragma once

#include <QString>

#include <memory>

#include "app/group_view.h"
#include "app/port_choices.h"
#include "picture/picture_slots.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace screensetup {

class DotMatrix;
class MessageEdit;
class NoteLabel;
class PortSelector;
class Selector;

// The language line: the choice is a command to the screen (the panel sends it).
class LanguageView : public GroupView {
  public:
    explicit LanguageView(PanelModel& model);
    Selector* const language;  // 1113
};

// The PC's port and the screen's port.
class LinkView : public GroupView {
  public:
    LinkView(PanelModel& model, PortLister listPorts);
    // Offers the demo's virtual screen after the detected ports and selects it.
    void UseDemoPort(const QString& device);

    PortSelector* const port;      // 1001
    Selector* const pcBaud;        // 1002
    Selector* const pcParity;      // 1004
    Selector* const screenBaud;    // 1003
    Selector* const screenParity;  // 1011
};

// The screen's clock: the date and time a tick fills in as the presenter's rule allows.
// The clock waits while the operator edits either field.
class ClockView : public GroupView {
  public:
    ClockView(PanelModel& model, PanelPresenter& presenter);
    // Whether widget is one of the clock's fields.
    bool Holds(const QWidget* widget) const;

    QLineEdit* const time;  // 1013
    QLineEdit* const date;  // 1014

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PanelPresenter& presenter_;
};

class DisplayModeView : public GroupView {
  public:
    explicit DisplayModeView(PanelModel& model);

    Selector* const scrollSpeed;    // 1010
    Selector* const stableDelay;    // 1031
    Selector* const unit;           // 1025
    QLineEdit* const spacing;       // 1032
    Selector* const direction;      // 1030
    QCheckBox* const showDate;      // 1027
    QCheckBox* const showTime;      // 1066
    QCheckBox* const showCalendar;  // 1028
};

// The text message: the edit, its load and save commands, and its preview as the font
// files draw it.
class MessageView : public GroupView {
  public:
    MessageView(PanelModel& model, PanelHost& host);
    void ShowPreview();
    // Labels the load and save commands in the model's language.
    void Label();

    MessageEdit* const message;  // 1005
    DotMatrix* const preview;
    NoteLabel* const previewInfo;
    QAction* const load;  // command 1034
    QAction* const save;  // command 1033

  private:
    PanelHost& host_;
};

// A picture group: the logo, the no-signal screen or the message picture. The logo and
// no-signal groups choose a mode with their radios; a picture is imported from a file or
// drawn by hand in the preview.
class PictureView : public GroupView {
  public:
    PictureView(PanelModel& model, PanelHost& host, SlotKind kind);
    void ShowPreview();
    // The preview's context menu: clear, invert, save as BMP, import.
    std::unique_ptr<QMenu> CreateMenu(QWidget* parent);

    const SlotKind kind;
    QButtonGroup* const modes;  // by LogoMode or NoSignalMode; none for the message picture
    QLineEdit* const contrast;  // the effect level
    QLineEdit* const fineness;  // the picture area
    DotMatrix* const preview;
    QPushButton* const importButton;

  private:
    PanelHost& host_;
};

// The file dialog's filter of the picture files it imports, in a language.
QString PictureFilter(int language);

// The weight simulator: the reading and protocol it streams, Start and Stop. The
// presenter runs the simulator, says how each run ended and which button is enabled.
class SimulatorView : public GroupView {
  public:
    SimulatorView(PanelModel& model, PanelPresenter& presenter);

    Selector* const reading;   // 1029
    Selector* const protocol;  // 1026
    QPushButton* const start;  // 1022
    QPushButton* const stop;   // 1024
};

}  // namespace screensetup
