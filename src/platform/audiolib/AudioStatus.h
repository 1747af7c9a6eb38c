#pragma once
// Status words of the audio library. Every call returns one; 0 is success. The texts are what
// the library's error-text call writes, so a message box can show them as they are.
#include <string>

enum AudioStatus : int {
    AudioOk = 0,
    AudioNoDevice = 1,     // no output device could be opened
    AudioNotOpen = 2,      // the call needs the open device
    AudioAlreadyOpen = 3,  // open called twice
    AudioNoFreeVoice = 4,  // every allocated voice is taken
    AudioInvalidVoice = 5, // not a voice handle of the open device, or not taken
    AudioInvalidWave = 6,  // not a wave record of this library
    AudioInvalidParameter = 7,
    AudioFileNotFound = 8,  // the wave file cannot be opened for reading
    AudioNotWave = 9,       // the file is not a RIFF wave file
    AudioWaveTooLarge = 10, // more samples than one wave record holds
    AudioReadError = 11,    // the wave file ends early, its data cannot be decoded, or its header
                            // gives a channel count or sample rate that cannot sound
    AudioNotSupported = 12, // the device has no such control
    AudioDeviceError = 13,  // the output layer refused an operation
};

// The fixed text of a status ("Unknown audio status N" for a value the library never returns).
std::string audioStatusText(int status);

// Details of the last failure on the calling thread (the file, the reason), kept by the backends
// so that the error text of a status can name what failed.
void audioRecordFailure(int status, const std::string& detail);

// Writes the text of `status` into `buffer`, zero-terminated, at most `length` - 1 characters;
// when `status` is the calling thread's last failure its detail follows the fixed text.
void audioErrorText(int status, char* buffer, int length);
