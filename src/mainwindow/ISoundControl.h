#pragma once
// The main window's use of the audio library: it opens the device when the window is built and
// closes it when the window goes, and keeps the last status and the library's error text. The
// window keeps beside it whether audio is available (openDevice's answer).
class ISoundControl
{
  public:
    static constexpr int voiceCount = 32;
    static constexpr int samplingRate = 44100;
    static constexpr int errorTextLength = 256;

    // Makes the library's first query (kept in queryResult) and initialises the library.
    ISoundControl();
    // closeDevice, when it has not run yet.
    ~ISoundControl();
    ISoundControl(const ISoundControl&) = delete;
    ISoundControl& operator=(const ISoundControl&) = delete;

    // Opens the device at 44100 samples per second and allocates 32 voices; the pool of free
    // voices (freeVoices, totalVoices) then holds the voices the device really made. False when
    // the device did not open: errorText holds the library's text and no voice is free.
    bool openDevice();
    // Empties the voice pool, closes the device (status kept) and ends the use of the library;
    // also after a failed open. Runs once; later calls do nothing.
    void closeDevice();

    int status = 0;
    char errorText[errorTextLength] = {};
    int queryResult = 0;

  private:
    bool m_Closed = false;
};
