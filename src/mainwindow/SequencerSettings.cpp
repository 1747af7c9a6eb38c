/*
 * Defines one global patch range type that starts out as zero.
 */
#include "mainwindow/SequencerSettings.h"

int patchRangeType = 0;
