#pragma once

// The program's start-up order: single-instance guard, application object,
// main window, then the run loop. Returns the process exit code.
int runHEdit(int argc, char **argv);
