#include "online/records/Records.h"

// The records are header-only; this unit checks that the header stands alone.
