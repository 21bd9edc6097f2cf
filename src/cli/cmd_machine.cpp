// machine create DIR: builds the demo virtual machine.
#include <ostream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "platform/virtual/demo_machine.h"

namespace sectorama::cli {

int runMachineCreate(CommandContext& context, Platform*) {
    if (context.args.size() != 1) {
        context.err << "usage: sectorama-cli machine create DIR\n";
        return kExitUsage;
    }
    const DemoMachineResult result = createDemoMachine(context.args[0], context.err);
    if (!result.ok) {
        context.err << "sectorama-cli: " << result.error << '\n';
        return kExitFailure;
    }
    context.out << context.args[0] << '\n';
    return kExitOk;
}

}  // namespace sectorama::cli
