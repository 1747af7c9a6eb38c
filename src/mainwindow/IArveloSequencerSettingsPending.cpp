// The port map and the product information have no window in this build: their menu items stay
// disabled, so these are never reached. Their windows' own file replaces this one.
#include "mainwindow/IArveloSequencer.h"

void IArveloSequencer::openPortMap() {}

void IArveloSequencer::openProductInfo() {}
