// Placeholder: starts nothing until the bounded run lands.
#include "program_run.h"

int ExecuteAndWait(LPCWSTR folder, LPCWSTR file, LPCWSTR parameters) { return 1; }
