/*
 * Holds the panel's and the command line's texts as compile-time tables and hands them out by
 * index. The numbered texts are written as three runs in each language, labels, command texts and
 * picture texts, which WithReserved joins into the one table that LoadUiTextTable returns whole.
 * The texts named by PanelText and ExtraTextIndex sit in tables of their own and are read one at a
 * time; the command line's are in English only. Position is the key, so both languages must keep
 * the same order and give %1, %2 ... the same meaning. A language value other than
 * kLanguageChinese gets English.
 */
#include "panel/ui_texts.h"

#include <cstddef>

namespace screensetup {
namespace {

// Indexes 0 to 62 carry the panel's labels, 63 to 84 the outcomes, progress and
// questions of its commands, 85 to 99 the picture texts.
constexpr std::size_t kLabelCount = 63;
// Follows straight on the labels, which end at 62. The command texts end at 63 + 22 - 1 = 84, just
// before the picture texts at 85, so lengthening one run means moving the starts of those after
// it, and the index constants that name their texts.
constexpr std::size_t kCommandTextFirst = 63;
// Sizes the command table of both languages: a 23rd text would not compile, while a missing one
// would leave the last entry empty.
constexpr std::size_t kCommandTextCount = 22;
// Chinese for "reserved". It goes into the slots that no run fills, in either language, so an
// index without a text of its own shows something visible instead of nothing.
constexpr std::string_view kReserved = "预留";

using Labels = std::array<std::string_view, kLabelCount>;
using CommandTexts = std::array<std::string_view, kCommandTextCount>;

// Rows are found by position and the numbers at their ends are for the reader alone: a row put in
// the middle moves all later labels one place against the English table. Rows 44 to 60 word the
// values of settings instead of their headings: 44 to 46 the parity, 47 and 48 the unit, 49 to 55
// the delay, 56 to 58 the protocol, 59 and 60 the scroll direction.
constexpr Labels kChineseLabels = {
    "关于 VORANT(&A)...",       // 0
    "点阵大屏幕显示设置 2.0",   // 1
    "串口设置",                 // 2
    "大屏幕时间设置",           // 3
    "大屏幕通讯设置",           // 4
    "显示模式设置",             // 5
    "重量模拟",                 // 6
    "显示内容",                 // 7
    "设置",                     // 8
    "高级",                     // 9
    "开始",                     // 10
    "停止",                     // 11
    "导入",                     // 12
    "保存",                     // 13
    "串口：",                   // 14
    "校验：",                   // 15
    "波特率：",                 // 16
    "时间：",                   // 17
    "日期：",                   // 18
    "字幕滚动速度(秒/屏)：",    // 19
    "重量稳定延迟：",           // 20
    "单位：",                   // 21
    "循环内容间隔(1～64点)：",  // 22
    "对比度(1～250)：",         // 23
    "精细度(1～5)：",           // 24
    "显示重量：",               // 25
    "通讯协议：",               // 26
    "循环显示设置",             // 27
    "文本信息",                 // 28
    "图片信息",                 // 29
    "导入图片",                 // 30
    "显示日期",                 // 31
    "显示时间",                 // 32
    "显示农历",                 // 33
    "无信号显示设置",           // 34
    "显示“欢迎光临”",           // 35
    "显示“- - - - - -”",        // 36
    "显示“0kg”",                // 37
    "显示客户图片",             // 38
    "LOGO设置",                 // 39
    "显示AmbrelLOGO",           // 40
    "不显示LOGO",               // 41
    "显示图片LOGO",             // 42
    "导入图片",                 // 43
    "偶校验",                   // 44
    "奇校验",                   // 45
    "无校验",                   // 46
    "公斤",                     // 47
    "吨",                       // 48
    "无",                       // 49
    "10秒",                     // 50
    "30秒",                     // 51
    "60秒",                     // 52
    "3分钟",                    // 53
    "5分钟",                    // 54
    "常显",                     // 55
    "通讯协议1",                // 56
    "通讯协议2",                // 57
    "通讯协议3",                // 58
    "从左向右",                 // 59
    "从右向左",                 // 60
    "滚动：",                   // 61
    "语言设置",                 // 62
};

// Paired with the Chinese labels by index, not by wording, so a row need not be a translation: 33
// is the lunar date in Chinese and the week in English. Some rows read alike, such as 12 and 43
// ("Import") or 38 and 42 ("picture"), yet each has its own index, so changing one leaves the
// other as it was. Rows 0 and 9 hold the same text as kReserved, written out here because they lie
// inside the label run, which WithReserved copies as it stands.
constexpr Labels kEnglishLabels = {
    "预留",                           // 0
    "Screen Settings 2.0",            // 1
    "Communication Settings",         // 2
    "Screen Time Settings",           // 3
    "Screen Communication Settings",  // 4
    "Displaying Mode",                // 5
    "weighting analog",               // 6
    "Circulating Message",            // 7
    "apply",                          // 8
    "预留",                           // 9
    "start",                          // 10
    "stop",                           // 11
    "Import",                         // 12
    "Save",                           // 13
    "COM:",                           // 14
    "parity:",                        // 15
    "baudrate:",                      // 16
    "time:",                          // 17
    "date:",                          // 18
    "scrolling speed(S/Line):",       // 19
    "stable holding time:",           // 20
    "unit:",                          // 21
    "interval between ad(1~64dot):",  // 22
    "contrast(1~250):",               // 23
    "fineness(1~5):",                 // 24
    "weight:",                        // 25
    "protocol:",                      // 26
    "Loop1:",                         // 27
    "text",                           // 28
    "Picture",                        // 29
    "Loop4:",                         // 30
    "displaying date",                // 31
    "displaying time",                // 32
    "displaying week",                // 33
    "Message when No Signal",         // 34
    "\"welcome\"",                    // 35
    "\"- - - - - -\"",                // 36
    "\"0kg\"",                        // 37
    "picture",                        // 38
    "Showing Logo when  startup",     // 39
    "\"ambrel\"",                     // 40
    "No",                             // 41
    "picture",                        // 42
    "Import",                         // 43
    "even",                           // 44
    "odd",                            // 45
    "none",                           // 46
    "kg",                             // 47
    "t",                              // 48
    "No",                             // 49
    "10sec",                          // 50
    "30sec",                          // 51
    "60sec",                          // 52
    "3min",                           // 53
    "5min",                           // 54
    "always",                         // 55
    "protocol1",                      // 56
    "protocol2",                      // 57
    "protocol3",                      // 58
    "left to right",                  // 59
    "right to left",                  // 60
    "roll：",                         // 61
    "Language Select",                // 62
};

// %1, %2 ... are filled in where the text is shown.
constexpr CommandTexts kChineseCommandTexts = {
    "%1已发送（%2 字节）到 %3",                            // 63 a command's outcome
    "通讯设置",                                            // 64 the commands, by name
    "时间",                                                // 65
    "显示模式",                                            // 66
    "文本信息",                                            // 67
    "图片信息",                                            // 68
    "LOGO",                                                // 69
    "无信号画面",                                          // 70
    "语言",                                                // 71
    "%1未发送：%2",                                        // 72 %2 the reason
    "%1已取消：%3 字节中已发送 %2 字节",                   // 73
    "已发送 %1 / %2 字节",                                 // 74 the progress window
    "%1在 %3 字节中发送 %2 字节后失败：%4",                // 75
    "%1 被占用",                                           // 76 a port held elsewhere
    "无法打开 %1",                                         // 77 any other port failure
    "正在发送。取消发送，还是等发送完再关闭？",            // 78 closing during a send
    "取消发送",                                            // 79
    "等待",                                                // 80
    "文本信息自上次发送、导入或保存后已修改。仍然关闭？",  // 81
    "已导入 %1",                                           // 82 message files
    "已保存 %1",                                           // 83
    "无法读写 %1",                                         // 84
};

// A number stands for the same argument in both languages, though its place in the sentence may
// differ: in 73 and 75, %2 is the bytes sent and %3 the total, and the Chinese names the total
// first. With "logo", "1,024", "8,023" and a reason, 75 reads "logo failed after 1,024 of 8,023
// bytes: " and then the reason. Rows 64 to 71 are the names of commands, which take the place of
// %1 in 63, 72, 73 and 75.
constexpr CommandTexts kEnglishCommandTexts = {
    "%1 sent (%2 bytes) to %3",                                               // 63
    "link settings",                                                          // 64
    "clock",                                                                  // 65
    "display mode",                                                           // 66
    "text message",                                                           // 67
    "picture message",                                                        // 68
    "logo",                                                                   // 69
    "no-signal screen",                                                       // 70
    "language",                                                               // 71
    "%1 not sent: %2",                                                        // 72
    "%1 cancelled after %2 of %3 bytes",                                      // 73
    "sent %1 of %2 bytes",                                                    // 74
    "%1 failed after %2 of %3 bytes: %4",                                     // 75
    "%1 is busy",                                                             // 76
    "cannot open %1",                                                         // 77
    "A send is on its way. Cancel it, or wait and then close?",               // 78
    "Cancel send",                                                            // 79
    "Wait",                                                                   // 80
    "The message changed since it was sent, loaded or saved. Close anyway?",  // 81
    "loaded %1",                                                              // 82
    "saved %1",                                                               // 83
    "cannot read or write %1",                                                // 84
};

// Indexes 85 to 99: picture import and the picture previews. %1 is a file name.
constexpr std::size_t kPictureTextsAt = 85;
using PictureTexts = std::array<std::string_view, 15>;

// Row i becomes index 85 + i of the joined table. In 88 both figures arrive as one argument,
// "3000/3126", while 89 takes the width and the height apart, as %2 and %3. The 64 × 16 in 89 is
// written out, so it has to follow the size limit should that change. Rows 82 and 85 read the same
// in Chinese but differ in English ("loaded", "imported"), so they cannot be merged.
constexpr PictureTexts kChinesePictureTexts = {
    "已导入 %1",                                          // 85
    "未导入：%1 不存在或无法读取",                        // 86
    "未导入：%1 不是图片文件",                            // 87
    "未导入：%1 不完整（在第 %2 字节处截断）",            // 88 %2: "3000/3126"
    "未导入：%1 为 %2 × %3，大于 64 × 16（可缩放适应）",  // 89
    "未导入：%1 为不支持的类型（%2）",                    // 90
    "未导入：%1 已损坏（%2）",                            // 91
    "图片",                                               // 92 file dialog filter
    "导入图片",                                           // 93 import window title
    "缩放适应",                                           // 94
    "反色",                                               // 95
    "清除",                                               // 96
    "另存为 BMP…",                                        // 97
    "已保存 %1",                                          // 98
    "未保存：%1 无法写入",                                // 99
};

// The "Fit" that 89 recommends is the text of row 94, so the two have to change together, as do
// their Chinese counterparts. × and … lie outside ASCII, so the encoding of the source matters to
// the English texts as well as to the Chinese.
constexpr PictureTexts kEnglishPictureTexts = {
    "imported %1",                                                 // 85
    "not imported: %1 is missing or unreadable",                   // 86
    "not imported: %1 is not a picture file",                      // 87
    "not imported: %1 is cut short (at byte %2)",                  // 88 %2: "3000/3126"
    "not imported: %1 is %2 × %3, larger than 64 × 16 (use Fit)",  // 89
    "not imported: %1 is of an unsupported kind (%2)",             // 90
    "not imported: %1 is damaged (%2)",                            // 91
    "Pictures",                                                    // 92 file dialog filter
    "Import picture",                                              // 93 import window title
    "Fit",                                                         // 94
    "Invert",                                                      // 95
    "Clear",                                                       // 96
    "Save as BMP…",                                                // 97
    "saved %1",                                                    // 98
    "not saved: %1 cannot be written",                             // 99
};

// Joins the three runs of one language into a table whose index is the text's number. The first
// loop deals out labels and command texts and fills the rest with kReserved; the second writes the
// picture texts over the reserved slots 85 to 99. As the results are constexpr constants, this
// runs while compiling, and a table too short to hold index 99 would stop the build instead of
// being written past its end.
constexpr UiTextTable WithReserved(const Labels& labels, const CommandTexts& commandTexts,
                                   const PictureTexts& pictureTexts) {
    // The braces give the table a defined start; before C++20 a constexpr function may not declare
    // a variable without an initial value.
    UiTextTable table{};
    // Goes over the whole table, not just the length of the runs, so that slots without a text are
    // reached too.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i < labels.size()) {
            table[i] = labels[i];
        } else if (i >= kCommandTextFirst && i < kCommandTextFirst + commandTexts.size()) {
            // Index 70 gives 70 - 63 = 7, the eighth command text, "no-signal screen".
            table[i] = commandTexts[i - kCommandTextFirst];
        } else {
            // Since the labels and command texts leave no gap between them, this takes the indexes
            // from 85 on; of those, 85 to 99 are replaced below.
            table[i] = kReserved;
        }
    }
    // Has to follow the first loop, which would otherwise put kReserved over the picture texts.
    for (std::size_t i = 0; i < pictureTexts.size(); ++i) {
        // Row 3 goes to 85 + 3 = 88, the text for a picture that is cut short.
        table[kPictureTextsAt + i] = pictureTexts[i];
    }
    return table;
}

// Both joined tables are constants made while compiling, so they need no start-up code and can be
// read even while other static objects are still being set up.
constexpr UiTextTable kChineseTexts =
    WithReserved(kChineseLabels, kChineseCommandTexts, kChinesePictureTexts);
// The runs have the same types in both languages, so the compiler would accept a Chinese run here;
// the names have to be checked by eye.
constexpr UiTextTable kEnglishTexts =
    WithReserved(kEnglishLabels, kEnglishCommandTexts, kEnglishPictureTexts);

using ExtraTexts = std::array<std::string_view, kExtraTextCount>;

// In the order of ExtraTextIndex, whose names stand at the row ends. The size texts add only the
// unit: the figure comes in as %1, already divided down to that unit, so "12" in the fourth row
// gives "12 字节".
constexpr ExtraTexts kChineseExtraTexts = {
    "文本文件",           // EXTRA_TEXT_TEXT_FILES
    "所有文件",           // EXTRA_TEXT_ALL_FILES
    "文件夹",             // EXTRA_TEXT_FOLDER
    "%1 字节",            // EXTRA_TEXT_BYTES
    "%1 KB",              // EXTRA_TEXT_KIB
    "%1 MB",              // EXTRA_TEXT_MIB
    "%1 GB",              // EXTRA_TEXT_GIB
    "网络端口应写作 %1",  // EXTRA_TEXT_NETWORK_PORT
};

// A KiB is 1,024 bytes, so the figure for these rows has to be counted in steps of 1,024. The
// Chinese table marks the same entries KB, MB and GB. In the last row %1 is not a figure but the
// form in which a network port is to be written.
constexpr ExtraTexts kEnglishExtraTexts = {
    "Text files",                    // EXTRA_TEXT_TEXT_FILES
    "All files",                     // EXTRA_TEXT_ALL_FILES
    "Folder",                        // EXTRA_TEXT_FOLDER
    "%1 bytes",                      // EXTRA_TEXT_BYTES
    "%1 KiB",                        // EXTRA_TEXT_KIB
    "%1 MiB",                        // EXTRA_TEXT_MIB
    "%1 GiB",                        // EXTRA_TEXT_GIB
    "a network port is written %1",  // EXTRA_TEXT_NETWORK_PORT
};

// Count stands after the last text of PanelText, so its value is the number of texts, and a new
// enumerator before it lengthens both languages' tables at once. Each then needs its row at the
// same position. Some texts come in pairs, for one and for several, such as MissingGlyph and
// MissingGlyphs: the Chinese reads the same in both, yet needs both rows to keep the later ones in
// place.
constexpr std::size_t kPanelTextCount = static_cast<std::size_t>(PanelText::Count);
using PanelTexts = std::array<std::string_view, kPanelTextCount>;

// In the order of PanelText.
constexpr PanelTexts kChinesePanelTexts = {
    "无图片",                           // NoPicture
    "帧长 %1 字节",                     // FrameOfBytes
    "%1 个字符不在任何字库文件中",      // MissingGlyph
    "%1 个字符不在任何字库文件中",      // MissingGlyphs
    "%1 个字符的字模在 %2 中无法使用",  // UnusableGlyph
    "%1 个字符的字模在 %2 中无法使用",  // UnusableGlyphs
    "，",                               // ListSeparator
    "（%1，以空白发送）",               // SentBlank
    "无法发送：%1",                     // NotSendable
    "未导入：%1",                       // NotImported
    "已发送 %1 帧到 %2",                // SimulatorSentOne
    "已发送 %1 帧到 %2",                // SimulatorSent
    "发送 %1 帧后失败：%2",             // SimulatorFailedOne
    "发送 %1 帧后失败：%2",             // SimulatorFailed
    "未启动：%1",                       // SimulatorNotStarted
    "关于 VORANT",                      // AboutTitle
    "VORANT 1.0 版",                    // AboutText
    "确定",                             // AboutOk
    "虚拟屏幕（演示）",                 // DemoPortTip
    "大屏幕波特率“%1”不在列表中",       // ScreenBaudNotListed
    "大屏幕校验“%1”不在列表中",         // ScreenParityNotListed
    "%1：无此设备",                     // PortNoSuchDevice
    "%1：无权打开",                     // PortPermissionDenied
    "%1：设备不接受线路设置",           // PortUnsupported
    "%1：写入失败",                     // PortWriteFailed
    "%1：设备已断开",                   // PortDeviceLost
    "%1（%2）",                         // WithDetail
    "不是端口名：%1（%2）",             // NotAPortName
    "连接被拒绝",                       // ConnectionRefused
    "不是串口设备",                     // NotASerialDevice
    "缺少端口号",                       // NoPortNumber
    "未选择 PC 波特率",                 // NoPcBaud
    "日期需要三个数字",                 // DateNeedsNumbers
    "时间需要三个数字",                 // TimeNeedsNumbers
    "%1 %2 超过 %3",                    // RefusalExceeds
    "%1 %2 不在 %3～%4 之间",           // RefusalNotInRange
    "%2 月没有 %1 日",                  // RefusalDayNotInMonth
    "%3 年 %2 月没有 %1 日",            // RefusalDayNotInMonthOfYear
    "年",                               // FieldYear
    "月",                               // FieldMonth
    "日",                               // FieldDay
    "时",                               // FieldHour
    "分",                               // FieldMinute
    "秒",                               // FieldSecond
    "滚动速度",                         // FieldScrollSpeed
    "间隔",                             // FieldSpacing
    "重量模拟正在发送到 %1",            // SimulatorStreaming
    "重量模拟正在使用 %1",              // SimulatorHoldsPort
    "虚拟屏幕",                         // RunningVirtualScreenTip
    "打开配置...",                      // OpenProfile
    "保存配置...",                      // SaveProfile
    "全部发送",                         // SendAll
    "屏幕配置文件",                     // ProfileFiles
    "配置文件 %1 被拒绝：%2",           // ProfileRefused
    "消息只有点阵，没有文字",           // ProfileMessageDots
    "全部设置",                         // AllGroups
    "全部发送到 %3（%1 项 %2 字节）",   // SendAllSent
    "%1；已发送：%2；未发送：%3",       // SendAllStopped
    "无",                               // NothingSent
    "确定",                             // DialogOk
    "取消",                             // DialogCancel

    // The message's line breaks; a message a profile cannot hold.
    "换行以 %1 列空白发送",       // LineBreakBlank
    "%1 处换行以 %2 列空白发送",  // LineBreaksBlank
    "；%1",                       // LineBreaksAfter
    "%1 未保存：消息第 %2 行第 %3 个字符（U+%4）是不成对的代理项，"
    "配置文件无法保存它；请删除该字符",  // ProfileLoneSurrogate

    // A picture Set without an import, the preview's notes, the send under way.
    "%1已发送，但没有图片：导入图片后才能发送图片（%2 字节到 %3）",    // SentWithoutPicture
    "LOGO 图片模式",                                                   // LogoPictureMode
    "无信号画面图片模式",                                              // NoSignalPictureMode
    "已发送",                                                          // PictureSentNote
    "未发送",                                                          // PictureNotSentNote
    "正在发送%1到 %2…",                                                // Sending
    "正在取消%1…",                                                     // Cancelling
    "正在打开 %1…",                                                    // ProgressOpening
    "正在取消…",                                                       // ProgressCancelling
    "关闭",                                                            // AnswerClose
    "打开",                                                            // AnswerOpen
    "文本信息自上次发送、导入或保存后已修改。仍然打开配置并替换它？",  // ProfileReplacesMessage
};

// In a pair for one and for several, %1 can change its meaning: in LineBreakBlank it is the number
// of columns, in LineBreaksBlank the number of breaks, with the columns as %2. SentBlank starts
// with a space and LineBreaksAfter with a semicolon because they are added to the end of another
// text; the Chinese uses full-width marks without a space. Word order differs too: with 31 and 4,
// RefusalDayNotInMonth gives "day 31 is not in month 4" here and "4 月没有 31 日" in Chinese.
constexpr PanelTexts kEnglishPanelTexts = {
    "no picture",                                            // NoPicture
    "frame of %1 bytes",                                     // FrameOfBytes
    "%1 character in no font file",                          // MissingGlyph
    "%1 characters in no font file",                         // MissingGlyphs
    "%1 character with an unusable glyph in %2",             // UnusableGlyph
    "%1 characters with an unusable glyph in %2",            // UnusableGlyphs
    ", ",                                                    // ListSeparator
    " (%1, sent blank)",                                     // SentBlank
    "not sendable: %1",                                      // NotSendable
    "not imported: %1",                                      // NotImported
    "sent %1 frame to %2",                                   // SimulatorSentOne
    "sent %1 frames to %2",                                  // SimulatorSent
    "failed after %1 frame: %2",                             // SimulatorFailedOne
    "failed after %1 frames: %2",                            // SimulatorFailed
    "not started: %1",                                       // SimulatorNotStarted
    "关于 VORANT",                                           // AboutTitle
    "VORANT 1.0 版",                                         // AboutText
    "确定",                                                  // AboutOk
    "virtual screen (demo)",                                 // DemoPortTip
    "the screen's baud rate \"%1\" is not one of its list",  // ScreenBaudNotListed
    "the screen's parity \"%1\" is not one of its list",     // ScreenParityNotListed
    "%1: no such device",                                    // PortNoSuchDevice
    "%1: permission denied",                                 // PortPermissionDenied
    "%1: the device refuses the line settings",              // PortUnsupported
    "%1: write failed",                                      // PortWriteFailed
    "%1: the device was disconnected",                       // PortDeviceLost
    "%1 (%2)",                                               // WithDetail
    "not a port name: %1 (%2)",                              // NotAPortName
    "connection refused",                                    // ConnectionRefused
    "not a serial device",                                   // NotASerialDevice
    "no port number",                                        // NoPortNumber
    "no PC baud rate chosen",                                // NoPcBaud
    "the date needs three numbers",                          // DateNeedsNumbers
    "the time needs three numbers",                          // TimeNeedsNumbers
    "%1 %2 exceeds %3",                                      // RefusalExceeds
    "%1 %2 is not %3-%4",                                    // RefusalNotInRange
    "day %1 is not in month %2",                             // RefusalDayNotInMonth
    "day %1 is not in month %2 of %3",                       // RefusalDayNotInMonthOfYear
    "year",                                                  // FieldYear
    "month",                                                 // FieldMonth
    "day",                                                   // FieldDay
    "hour",                                                  // FieldHour
    "minute",                                                // FieldMinute
    "second",                                                // FieldSecond
    "scroll speed",                                          // FieldScrollSpeed
    "spacing",                                               // FieldSpacing
    "weight simulator streaming to %1",                      // SimulatorStreaming
    "the weight simulator is using %1",                      // SimulatorHoldsPort
    "virtual screen",                                        // RunningVirtualScreenTip
    "Open profile...",                                       // OpenProfile
    "Save profile...",                                       // SaveProfile
    "Send all",                                              // SendAll
    "Screen profiles",                                       // ProfileFiles
    "profile %1 refused: %2",                                // ProfileRefused
    "the message is held as dots only, not as text",         // ProfileMessageDots
    "all groups",                                            // AllGroups
    "all sent (%1 parts, %2 bytes) to %3",                   // SendAllSent
    "%1; sent: %2; not sent: %3",                            // SendAllStopped
    "nothing",                                               // NothingSent
    "OK",                                                    // DialogOk
    "Cancel",                                                // DialogCancel

    // The message's line breaks; a message a profile cannot hold.
    "the line break is sent as %1 blank columns",   // LineBreakBlank
    "%1 line breaks are sent as %2 blank columns",  // LineBreaksBlank
    "; %1",                                         // LineBreaksAfter
    "%1 not saved: line %2, character %3 of the message (U+%4) is half of a "
    "surrogate pair, which a profile cannot hold; delete it",  // ProfileLoneSurrogate

    // A picture Set without an import, the preview's notes, the send under way.
    "%1 sent without a picture: import one to send it (%2 bytes to %3)",  // SentWithoutPicture
    "logo mode picture",                                                  // LogoPictureMode
    "no-signal screen mode picture",                                      // NoSignalPictureMode
    "sent",                                                               // PictureSentNote
    "not sent",                                                           // PictureNotSentNote
    "sending %1 to %2…",                                                  // Sending
    "cancelling %1…",                                                     // Cancelling
    "opening %1…",                                                        // ProgressOpening
    "cancelling…",                                                        // ProgressCancelling
    "Close",                                                              // AnswerClose
    "Open",                                                               // AnswerOpen
    "The message changed since it was sent, loaded or saved. Open the profile and replace "
    "it?",  // ProfileReplacesMessage
};

// Taken from the enum as for PanelText: a new CommandLineText before Count makes the table one
// longer, and its text must go in at the same position.
constexpr std::size_t kCommandLineTextCount = static_cast<std::size_t>(CommandLineText::Count);
// The first six texts describe the program and its options, the others are messages. Neighbouring
// literals with no comma between them join into one text, so an entry may run over two lines; a
// comma forgotten between two entries would merge them, move the later ones up and leave the last
// one empty, which the check below catches. Option names are spelled out inside the texts, so
// renaming an option means changing them here as well.
constexpr std::array<std::string_view, kCommandLineTextCount> kCommandLineTexts = {
    "Configures a serial LED dot-matrix screen beside a weighing scale.",
    "Draw text with the glyph font files in DIR.",
    "Run a virtual screen beside the panel and select its port, so every Set button shows "
    "what it sends; the virtual screen ends with the panel.",
    "The virtual-screen program --demo runs (default: the one beside this program, else the "
    "first on PATH).",
    "Render the panel to the PNG file FILE and end; no port is opened.",
    "The screenshot's language: zh or en (the default).",
    "unexpected argument: %1",
    "--screenshot needs a file name",
    "--screenshot: %1",
    "--virtual-screen names a program for --demo",
    "--demo and --screenshot do not go together",
    "--language takes zh or en, not %1",
    "--language goes with --screenshot",
    "cannot write %1",
    "no demo: %1",
    "no virtual-screen program beside this one or on PATH; name it with --virtual-screen FILE",
    "cannot start %1: %2",
    "%1 announced no device",
    "%1 announced no device: %2",
};

// A table one text short would leave its last entry empty.
static_assert(!kCommandLineTexts.back().empty());
// Looking at the last entry is enough, as a std::array is filled from the front and what is
// missing shows at its end. The check sees the number of rows, not their order: two swapped rows
// pass and would each be shown in place of the other.
static_assert(!kChinesePanelTexts.back().empty() && !kEnglishPanelTexts.back().empty());

}  // namespace

// The language picks the table and the enum's value the row. text must be an enumerator before
// Count: Count would be one past the last row, and the index is not checked. The view points at a
// string literal, which lasts for the whole run, so a caller may keep it. Patterns come back with
// their %1, %2 ... still to be filled.
std::string_view PanelTextOf(int languageIndex, PanelText text) {
    // A reference, so that neither table is copied to read one text.
    const PanelTexts& texts =
        languageIndex == kLanguageChinese ? kChinesePanelTexts : kEnglishPanelTexts;
    return texts[static_cast<std::size_t>(text)];
}

// Takes no language, as this table has English alone. As in PanelTextOf, Count is not a valid
// argument, and the view stays good for the whole run.
std::string_view CommandLineTextOf(CommandLineText text) {
    return kCommandLineTexts[static_cast<std::size_t>(text)];
}

// Returns the joined table by value, so the caller has a copy of its own and a change of language
// means calling this again. Its slots are numbered as in the runs above: 0 to 62, 63 to 84 and 85
// to 99.
UiTextTable LoadUiTextTable(int languageIndex) {
    return languageIndex == kLanguageChinese ? kChineseTexts : kEnglishTexts;
}

// Works as PanelTextOf does, on the smaller tables: index must lie below kExtraTextCount and is
// not checked, and a pattern such as "%1 bytes" is returned unfilled.
std::string_view ExtraUiText(int languageIndex, ExtraTextIndex index) {
    const ExtraTexts& texts =
        languageIndex == kLanguageChinese ? kChineseExtraTexts : kEnglishExtraTexts;
    return texts[static_cast<std::size_t>(index)];
}

}  // namespace screensetup
