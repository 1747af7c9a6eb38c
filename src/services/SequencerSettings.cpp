/*
 * Defines the global patchRangeType, which starts at zero.
 */
#include "services/SequencerSettings.h"

int patchRangeType = 0;
