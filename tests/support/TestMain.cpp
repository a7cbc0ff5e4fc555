// Keeps the support library non-empty until the harness sources land.
namespace LauncherTestSupport {
int Anchor() { return 0; }
}
