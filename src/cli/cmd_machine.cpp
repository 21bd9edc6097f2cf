// SPDX-License-Identifier: GPL-3.0-or-later
// machine create DIR: builds the demo virtual machine.
#include <ostream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "platform/virtual/demo_machine.h"

namespace sectorama::cli {

// The platform is not used. The single argument is the directory, progress goes to stderr, and on
// success the directory is echoed on stdout.
int runMachineCreate(CommandContext& context, Platform*) {
    if (context.args.size() != 1) {
        context.refuse("usage: sectorama-cli machine create DIR");
        return kExitUsage;
    }
    const DemoMachineResult result = createDemoMachine(context.args[0], context.err);
    if (!result.ok) {
        context.refuse("sectorama-cli: " + result.error);
        return kExitFailure;
    }
    context.out << context.args[0] << '\n';
    return kExitOk;
}

}  // namespace sectorama::cli
