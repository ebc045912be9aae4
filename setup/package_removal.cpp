// Placeholder: the step-by-step removal is not built yet; it removes nothing.
#include "package_removal.h"

void RemoveInstallShieldPackage(CString /*keyPath*/) {}
