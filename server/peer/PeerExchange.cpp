/*
 * Builds the exchange; sckConnect_ is declared first, so it exists before both users take it.
 */
#include "PeerExchange.h"

PeerExchange::PeerExchange(DirectoryClientParts parts, QObject* parent)
    : QObject(parent), directory_(parts, sckConnect_), uploads_(parts.interaction, sckConnect_) {}
