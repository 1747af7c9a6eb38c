#include "model/SequenceIniValues.h"

namespace sequenceini
{

int colorOf(long stored)
{
    return static_cast<int>(stored & 0xFFFFFF);
}

} // namespace sequenceini
