// Brellwick Tessary: one window whose web view shows the embedded interface.
#include "application_window.hpp"
#include "asset_table.hpp"
#include "test_switches.hpp"

int main(int argc, char** argv) {
    using namespace tessary;
    platform::ApplicationWindow window;
    const host::AssetTable assets(host::embedded_interface());
    return window.run(assets, host::program_test_switches(argc, argv));
}
