// What the panel keeps of its controls: the texts, check states and radio choices that
// the data exchange copies from the controls before a command and back on a load.
#pragma once

#include <QString>

namespace screensetup {

struct PanelValues {
    QString screenParity;                    // 1011
    QString portName;                        // 1001
    QString pcBaud;                          // 1002
    QString pcParity;                        // 1004
    QString screenBaud;                      // 1003
    QString date;                            // 1014, "yy-mm-dd" from the clock
    QString time;                            // 1013, "hh:mm:ss" from the clock
    QString scrollSpeed;                     // 1010, seconds per screen
    QString message;                         // 1005, a line break as CR LF
    QString unit;                            // 1025
    QString stableDelay;                     // 1031
    QString spacing = QStringLiteral("64");  // 1032, dots between looped items
    int showCalendar = 0;                    // 1028
    int showTime = 0;                        // 1066
    int showDate = 0;                        // 1027
    int logoMode = -1;      // radio group 1085, 1086, 1079; -1 while none is checked
    int noSignalMode = -1;  // radio group 1081 ... 1084
    // Effect level (contrast 1-250) and picture area (fineness 1-5) of each picture.
    QString logoEffect = QStringLiteral("100");      // 1093
    QString noSignalEffect = QStringLiteral("100");  // 1092
    QString logoArea = QStringLiteral("3");          // 1095
    QString noSignalArea = QStringLiteral("3");      // 1094
    QString pictureEffect = QStringLiteral("100");   // 1096
    QString pictureArea = QStringLiteral("3");       // 1097
};

}  // namespace screensetup
