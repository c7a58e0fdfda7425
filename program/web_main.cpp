// rorerovi in a web page: the configuration program on a virtual PC drawn on
// the page's canvas (hosts/web), run again whenever the page opens a file.
#include "hosts/web/web_run.h"
#include "program/program.h"

int main() {
  using namespace rore;
  return host::RunInPage([](pc::Machine& pc) {
    const program::ProgramResult result = program::RunProgram(pc);
    return host::RunOutcome{result.exit_code, result.error_report};
  });
}
