#pragma once
// Plain geometry values of the window helpers. Window and desktop positions in this system are
// given with the origin at the bottom left and y growing upward (see Desktop.h for the
// conversion to the screen's top-left origin).

struct IPair {
    int x = 0;
    int y = 0;
    friend bool operator==(const IPair&, const IPair&) = default;
};

// A rectangle by its edges: left and bottom inclusive, right and top exclusive, so that
// width = right - left and height = top - bottom.
struct IRectangle {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;

    static IRectangle fromSize(int left, int bottom, int width, int height)
    {
        return IRectangle{left, bottom, left + width, bottom + height};
    }
    int width() const { return right - left; }
    int height() const { return top - bottom; }
    bool isEmpty() const { return right <= left || top <= bottom; }
    bool contains(int x, int y) const { return left <= x && x < right && bottom <= y && y < top; }
    friend bool operator==(const IRectangle&, const IRectangle&) = default;
};
