#include "PeerExchange.h"

#include "ServerEngine.h"

PeerExchange::PeerExchange(ServerEngine& engine, QObject* parent)
    : QObject(parent), directory_(engine, sckConnect_),
      uploads_(engine.interaction(), sckConnect_) {}
