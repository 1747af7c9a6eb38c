#pragma once
// Whether the transport holds the tracks (playing, recording or paused). Windows that edit a
// track's events or the channel the engine records refuse while it does.
class ITransportState
{
  public:
    virtual ~ITransportState() = default;
    virtual bool isTransportRunning() const = 0;
};
