#pragma once
// The wave voices of the audio library as the audio windows hold them: a wave file with one voice
// (IWaveVoice), and the pool of free voices every wave voice takes from and returns to.
#include "engine/IWaveVoice.h"
