#pragma once
// Small wave files made on the spot for the audio tests, written with libsndfile into a
// temporary folder that goes away with the fixture.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class WaveFolder
{
  public:
    WaveFolder()
    {
        std::random_device seed;
        m_Path = std::filesystem::temp_directory_path() /
                 ("arvelo-audio-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(m_Path);
    }
    ~WaveFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    WaveFolder(const WaveFolder&) = delete;
    WaveFolder& operator=(const WaveFolder&) = delete;

    std::string path(const std::string& name) const { return (m_Path / name).string(); }

    // Writes interleaved frames (values -1..1) in the given major format and subtype.
    std::string write(const std::string& name, const std::vector<float>& interleaved, int channels, int rate,
                      int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) const
    {
        std::string file = path(name);
        SF_INFO info{};
        info.channels = channels;
        info.samplerate = rate;
        info.format = format;
        SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
        if (out == nullptr)
            throw std::runtime_error("cannot write " + file + ": " + sf_strerror(nullptr));
        const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
        if (sf_writef_float(out, interleaved.data(), frames) != frames)
            throw std::runtime_error("short write of " + file);
        sf_close(out);
        return file;
    }

    // A mono sine tone of `frames` samples.
    std::string tone(const std::string& name, int frames, int rate, double hz = 440.0, double amplitude = 0.5,
                     int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) const
    {
        return write(name, sine(frames, rate, hz, amplitude), 1, rate, format);
    }

    // A 16-bit PCM wave of silent frames whose format chunk gives `channels` and `rate` as they
    // are, also values that no writer would put there (libsndfile refuses to write them).
    std::string rawWave(const std::string& name, std::uint16_t channels, std::uint32_t rate,
                        std::uint32_t frames = 100) const
    {
        const std::uint32_t block = 2u * channels;
        std::string fmt;
        for (std::uint32_t field : {1u, std::uint32_t{channels}})
            appendLittle(fmt, field, 2);
        appendLittle(fmt, rate, 4);
        appendLittle(fmt, rate * block, 4);
        appendLittle(fmt, block, 2);
        appendLittle(fmt, 16, 2);
        const std::string data(static_cast<std::size_t>(frames) * block, '\0');
        std::string body = "WAVEfmt ";
        appendLittle(body, static_cast<std::uint32_t>(fmt.size()), 4);
        body += fmt + "data";
        appendLittle(body, static_cast<std::uint32_t>(data.size()), 4);
        body += data;
        std::string file = "RIFF";
        appendLittle(file, static_cast<std::uint32_t>(body.size()), 4);
        return text(name, file + body);
    }

    std::string text(const std::string& name, const std::string& content) const
    {
        std::string file = path(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    static std::vector<float> sine(int frames, int rate, double hz, double amplitude)
    {
        std::vector<float> out(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            out[static_cast<std::size_t>(i)] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
        return out;
    }

  private:
    static void appendLittle(std::string& to, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            to += static_cast<char>(value >> (8 * i) & 0xFF);
    }

    std::filesystem::path m_Path;
};

// The folder the audio-output tests share for the whole process, and OpenAL Soft's wave-file driver
// pointed at "out.wav" in it. The driver must be chosen before the first device opens, so the
// tests read waveDriverChosen() at their start: the choice is made once, at the first call.
inline WaveFolder& outputFolder()
{
    static WaveFolder shared;
    return shared;
}
inline bool waveDriverChosen()
{
    static const bool chosen = [] {
        std::ofstream(outputFolder().path("alsoft.conf"))
            << "[wave]\nfile=" << outputFolder().path("out.wav") << "\n";
        return ::setenv("ALSOFT_DRIVERS", "wave", 1) == 0 &&
               ::setenv("ALSOFT_CONF", outputFolder().path("alsoft.conf").c_str(), 1) == 0;
    }();
    return chosen;
}
