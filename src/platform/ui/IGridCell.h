#pragma once
// One cell of a cell grid: its place, box, texts, colours, alignment and frame. A plain record
// owned by its grid.
#include "platform/ui/IColor.h"
#include "platform/ui/IRectangle.h"

#include <string>

class IGridCell
{
  public:
    IGridCell(int row, int column) : m_Row(row), m_Column(column) {}

    int row() const { return m_Row; }
    int column() const { return m_Column; }
    void setRow(int row) { m_Row = row; }

    // Set by the grid's layout: window coordinates with the origin at the window's bottom left.
    const IRectangle& box() const { return m_Box; }
    void setBox(const IRectangle& box) { m_Box = box; }

    const std::string& text() const { return m_Text; }
    void setText(std::string text) { m_Text = std::move(text); }
    const std::string& data() const { return m_Data; }
    void setData(std::string data) { m_Data = std::move(data); }

    IGridCell& setBackgroundColor(const IColor& color)
    {
        m_Background = color;
        return *this;
    }
    const IColor& backgroundColor() const { return m_Background; }
    IGridCell& setForegroundColor(const IColor& color)
    {
        m_Foreground = color;
        return *this;
    }
    const IColor& foregroundColor() const { return m_Foreground; }

    // Text placement 0..8: top, middle, bottom rows of left, centre, right.
    IGridCell& setAlignment(unsigned char code)
    {
        m_Alignment = code;
        return *this;
    }
    unsigned char alignment() const { return m_Alignment; }

    IGridCell& setBorder(int on)
    {
        m_Border = on;
        return *this;
    }
    bool hasBorder() const { return m_Border != 0; }

    IGridCell& setWidth(int width)
    {
        m_Width = width;
        return *this;
    }
    int width() const { return m_Width; }

    // A cell with the flag set keeps its colours when its column is recoloured.
    IGridCell& setSkipColumnColor(int on)
    {
        m_SkipColumnColor = on;
        return *this;
    }
    bool skipsColumnColor() const { return m_SkipColumnColor != 0; }

  private:
    IRectangle m_Box;
    std::string m_Text;
    std::string m_Data;
    IColor m_Background = IColor::white();
    IColor m_Foreground = IColor::black();
    unsigned char m_Alignment = 0;
    int m_Border = 1;
    int m_Row;
    int m_Column;
    int m_Width = 10;
    int m_SkipColumnColor = 0;
};
