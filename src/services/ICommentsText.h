#pragma once
// The comments window as the sequence code and the main window use it: the sequence writer
// stores its text in the conductor track, a new or opened sequence replaces it, and the Comments
// command shows the window. Deleting through this pointer closes the window.
#include <string>

class ICommentsText
{
  public:
    virtual ~ICommentsText() = default;
    virtual std::string commentText() const = 0;
    virtual void setCommentText(const std::string& text) = 0;
    // Shows the window and gives it the keyboard focus.
    virtual void showComments() = 0;
};
