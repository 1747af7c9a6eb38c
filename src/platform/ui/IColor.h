/*
 * Holds a colour as one packed 24-bit value and converts it to a Qt colour; red sits in bits 16 to
 * 23, green in 8 to 15 and blue in 0 to 7.
 */
#pragma once
// A colour as the profiles store it: 0xRRGGBB.
#include <QColor>

class IColor
{
  public:
    constexpr IColor() = default;
    // Bits above the 24 colour bits are dropped, so 0x1FF8000 stores 0xFF8000.
    constexpr explicit IColor(unsigned long rgb) : m_Rgb(rgb & 0xFFFFFFUL) {}
    // Components outside 0 to 255 are clamped, so (300, -5, 16) packs as 0xFF0010.
    constexpr IColor(int red, int green, int blue)
        : m_Rgb((static_cast<unsigned long>(clamp(red)) << 16) |
                (static_cast<unsigned long>(clamp(green)) << 8) | static_cast<unsigned long>(clamp(blue)))
    {
    }

    static constexpr IColor white() { return IColor(255, 255, 255); }
    static constexpr IColor black() { return IColor(0, 0, 0); }

    constexpr int redMix() const { return static_cast<int>((m_Rgb >> 16) & 0xFF); }
    constexpr int greenMix() const { return static_cast<int>((m_Rgb >> 8) & 0xFF); }
    constexpr int blueMix() const { return static_cast<int>(m_Rgb & 0xFF); }
    constexpr unsigned long asRGBLong() const { return m_Rgb; }
    QColor toQColor() const { return QColor(redMix(), greenMix(), blueMix()); }

    friend constexpr bool operator==(const IColor&, const IColor&) = default;

  private:
    static constexpr int clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
    unsigned long m_Rgb = 0;
};
