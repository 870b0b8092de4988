#pragma once

#include <functional>

// Runs a test binary's body (creating the application object and running
// every test) in a child process and passes on its exit code, but only when
// the body returned: a test binary that ends the process early - a call to
// exit() or _Exit() in the code under test - fails even with exit code 0.
int RunToTheEnd(int argc, char **argv, const std::function<int(int, char **)> &body);
