// screensetup: the panel that configures the LED screen.
#include "app/screen_setup_app.h"

int main(int argc, char** argv) {
    screensetup::CScreenSetupApp app(argc, argv);
    return app.InitInstance();
}
