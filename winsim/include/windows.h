// Stand-in of <windows.h> for the host build: only what the product uses, declared by area.
// The definitions live in winsim/src and act on the simulated machine.
#pragma once

#include "wsim/types.h"
#include "wsim/kernel.h"
#include "wsim/registry.h"
#include "wsim/user.h"
#include "wsim/security.h"
