#pragma once

// The exports write through the program's one mechanism for files put in place whole.
#include "core/pending_file.h"
