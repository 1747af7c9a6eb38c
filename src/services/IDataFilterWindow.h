#pragma once
// How an editing dialog lets the user set the data filter before it runs: the filter dialog is
// shown modally and, once it closes, the process-wide filters hold what it applied. The caller
// goes on with whatever filters are then in force, whatever the dialog answered.
class IDataFilterWindow
{
  public:
    virtual ~IDataFilterWindow() = default;
    virtual void showDataFilter() = 0;
};
