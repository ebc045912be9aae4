// The application framework as Setup uses it (placeholder until the framework lands).
#pragma once

#include <windows.h>

#include "afxstr.h"
