#pragma once

// TCP ports on 127.0.0.1 that belong to one test process. Many tests run side by side
// (and the builds of other work trees beside them); a port that was merely free a moment
// ago can be taken before the test's server listens on it, most often as the source port
// of some connection, since bind(0) hands out ports of the kernel's ephemeral range. The
// ports here come from below that range, in blocks that one process claims for its whole
// life through a lock file (released by the kernel when the process ends, however it
// ends), and each port is checked free when it is handed out; a taken one is skipped.
// The claims are shared by every run on the machine (the temporary folder): blocks of
// two suites side by side never overlap, and no claim waits. The program's own fixed
// ranges (engine API, NSQ client, program port) lie outside every block; a test that
// starts the real program runs in a network namespace of its own (OWN_NETWORK).
namespace TestPorts {

// The first of `count` consecutive ports (at most 32), free now and handed out to no
// one else; 0 when none could be found.
int take(int count = 1);

// The kernel's ephemeral range, [first, last]: ports take() never hands out.
void ephemeralRange(int *first, int *last);

} // namespace TestPorts
