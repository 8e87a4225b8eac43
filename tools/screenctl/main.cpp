// screenctl: builds, shows and sends the screen's frames from the command line.
//
// Exit codes: 0 printed or sent, 2 usage error, 3 refused (nothing sent), 4 port error,
// 1 an unexpected failure of the machine (a folder that vanished, say), 130 a send
// cancelled by SIGINT, SIGTERM or SIGHUP.
#include <cstdio>
#include <cwchar>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <QCoreApplication>
#endif
#include "files/path_text.h"
#include "files/regular_file.h"
#include "link/hex.h"
#include "link/number_text.h"
#include "picture/bitmap_reader.h"
#include "picture/picture_dots.h"
#include "picture/picture_slots.h"
#include "port/port_trace.h"
#include "tools/screenctl/exit_codes.h"
#include "tools/screenctl/fontgen_command.h"
#include "tools/screenctl/frame_request.h"
#include "tools/screenctl/picture_import.h"
#include "tools/screenctl/port_commands.h"
#include "tools/screenctl/profile_commands.h"

namespace screensetup::screenctl {
namespace {

constexpr FrameKind kFrameKinds[] = {
    FrameKind::Link,    FrameKind::Clock, FrameKind::Mode,     FrameKind::Language, FrameKind::Text,
    FrameKind::Picture, FrameKind::Logo,  FrameKind::NoSignal, FrameKind::Indicator};

int PrintFrame(FrameKind kind, const FrameRequest& request) {
    std::string notes;
    const FrameOutcome built = BuildRequestedFrame(kind, request, notes);
    std::cerr << notes;
    if (!built.built()) {
        std::cerr << "refused: " << built.refusal << '\n';
        return kExitRefused;
    }
    std::cout << FormatHex(built.frame) << '\n';
    return kExitOk;
}

struct BitmapRequest {
    std::string file;
    bool fit = false;
    std::string contrast = "100";
    std::string fineness = "3";
    bool preview = false;
};

const char* ResultName(int result) {
    switch (result) {
        case PICTURE_READ_OK:
            return "PICTURE_READ_OK";
        case PICTURE_TOO_LARGE:
            return "PICTURE_TOO_LARGE";
        default:
            return "PICTURE_READ_FAILED";
    }
}

int PrintBitmap(const BitmapRequest& request) {
    if (std::string why = CheckImportParameters(request.contrast, request.fineness); !why.empty()) {
        std::cerr << "refused: " << why << '\n';
        return kExitRefused;
    }
    if (auto why = NotRegularFileReason(PathFromUtf8(request.file))) {
        std::cout << ResultName(PICTURE_READ_FAILED) << '\n';
        std::cerr << "refused: " << *why << '\n';
        return kExitRefused;
    }
    PictureOptions options;
    options.contrast = static_cast<int>(LeadingInteger(request.contrast));
    options.fineness = static_cast<int>(LeadingInteger(request.fineness));
    options.fit = request.fit;
    const PictureImport import = ImportPicture(request.file, options);
    std::cout << ResultName(import.result) << '\n';
    if (import.result != PICTURE_READ_OK) {
        std::cerr << "refused: " << PictureRefusal(request.file, import.fault) << '\n';
        return kExitRefused;
    }
    std::cout << FormatHex(std::span(import.image).first(import.bytesWritten)) << '\n';
    const MonoPicture packed = PackPicture(import.image);
    std::cout << FormatHex(packed) << '\n';
    if (request.preview) {
        std::cout << DrawPictureDots(packed);
    }
    return kExitOk;
}

}  // namespace

int Main(int argc, char** argv) {
#if !defined(_WIN32)
    // The serial ports need an application object; screenctl runs no event loop.
    QCoreApplication qt(argc, argv);
#endif
    CLI::App app{
        "screenctl: build, show and send the LED screen's frames, apply screen profiles, run the "
        "weight simulator, list ports.\n"
        "Exit codes: 0 printed or sent, 2 usage error, 3 refused (nothing sent), "
        "4 port error, 130 send cancelled by a signal."};
    app.name("screenctl");
    // The same syntax everywhere: "/usr/..." and "/dev/..." are names, never options (CLI11
    // takes /option on Windows unless told not to). Subcommands inherit this.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    app.set_version_flag("--version", "screenctl 0.1.0");

    int result = kExitOk;
    FrameRequest request;
    app.add_flag_callback(
        "--trace", [] { EnablePortTrace(); },
#if defined(_WIN32)
        "log each piece written to a port on stderr: time, port, bytes (hex), line time, pause; "
        "give it before the subcommand");
#else
        "log each piece written to a port on stderr: time, port, bytes (hex), line time, pause "
        "(the Qt logging category screensetup.port); give it before the subcommand");
#endif

    CLI::App* frame = app.add_subcommand("frame", "print a frame as hex pairs on one line");
    frame->require_subcommand(1);
    for (const FrameKind kind : kFrameKinds) {
        CLI::App* sub = frame->add_subcommand(FrameKindName(kind), FrameDescription(kind));
        AddFrameOptions(*sub, kind, request);
        sub->callback([&result, &request, kind] { result = PrintFrame(kind, request); });
    }

    BitmapRequest bitmap;
    CLI::App* bitmapCommand = app.add_subcommand(
        "bitmap",
        "read a picture as the picture import does; prints the result name, then on success "
        "the bytes the reader wrote and the packed picture (hex)");
    auto* fileOption = bitmapCommand->add_option(
        "file", bitmap.file, "picture file: BMP of any kind, PNG, GIF, JPEG, ...");
    auto* pictureOption =
        bitmapCommand->add_option("--picture,--bmp", bitmap.file, "the picture file, by name");
    fileOption->excludes(pictureOption);
    bitmapCommand->add_flag("--fit", bitmap.fit,
                            "scale the picture to 64 x 16 first, keeping its shape, centred on "
                            "white");
    bitmapCommand->callback([&, fileOption, pictureOption] {
        if (fileOption->count() + pictureOption->count() == 0) {
            throw CLI::RequiredError("a picture file (FILE or --picture)");
        }
        result = PrintBitmap(bitmap);
    });
    bitmapCommand->add_option("--contrast", bitmap.contrast, "effect level, 1-250")
        ->capture_default_str()
        ->check(WholeNumberCheck());
    bitmapCommand->add_option("--fineness", bitmap.fineness, "picture area, 1-5")
        ->capture_default_str()
        ->check(WholeNumberCheck());
    bitmapCommand->add_flag("--preview", bitmap.preview,
                            "also draw the 64 x 16 dots the screen lights (# lit, . dark)");

    AddSendCommand(app, request, result);
    AddSimulateCommand(app, result);
    AddPortsCommand(app, result);
    AddFontgenCommand(app, result);
    AddProfileCommand(app, result);
    AddApplyCommand(app, result);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    return result;
}

}  // namespace screensetup::screenctl

namespace {

int Run(int argc, char** argv) {
    try {
        return screensetup::screenctl::Main(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "screenctl: unexpected failure: " << e.what() << '\n';
        return screensetup::screenctl::kExitUnexpected;
    }
}

}  // namespace

#if defined(_WIN32)
// The command line as UTF-16 (a narrow one loses every character outside the system's
// code page), handed on as UTF-8. Output is UTF-8 and written as it is, with "\n" line
// ends, so that it holds the same bytes as on Linux; the console is told to show UTF-8
// while the program runs.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int length = static_cast<int>(std::wcslen(argv[i]));
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, argv[i], length, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        if (size > 0) {
            WideCharToMultiByte(CP_UTF8, 0, argv[i], length, argument.data(), size, nullptr,
                                nullptr);
        }
        arguments.push_back(std::move(argument));
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT consolePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const int result = Run(argc, pointers.data());
    std::cout.flush();
    if (consolePage != 0) {
        SetConsoleOutputCP(consolePage);
    }
    return result;
}
#else
int main(int argc, char** argv) {
    return Run(argc, argv);
}
#endif
