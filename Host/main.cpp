// launcher-host: runs the boot flow on the desktop, in a window or headless.
#include "Host/HostApp.h"

int main(int argc, char** argv) { return Host::HostApp::Main(argc, argv); }
