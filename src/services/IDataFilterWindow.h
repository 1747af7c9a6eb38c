#pragma once
// How an editing dialog reaches the data filter: it lets the user set the filters before it runs
// (the filter dialog, shown modally), and it reads the filters in force when its edit starts. The
// caller goes on with whatever filters are then in force, whatever the dialog answered.
#include "model/FilterSettings.h"

class IDataFilterWindow
{
  public:
    virtual ~IDataFilterWindow() = default;
    virtual void showDataFilter() = 0;
    virtual EditFilters filters() const = 0;
};
