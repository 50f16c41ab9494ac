// The manager's glue to the raw TCP channel: opening it, and turning what its worker thread
// receives into events for the main thread.
#include "core/EventCodes.h"
#include "net/Client.h"
#include "net/GameManager.h"
#include "net/Packet.h"
#include "net/PingNetwork.h"

void GameManager::openNetwork() {
    startCheckTimeout();
    Client* client = Client::getInstance();
    client->stopClient();
    directNetwork = !isKeyTimeout() && !getIp().empty();
    if (directNetwork) {
        client->setAddress(getIp(), getPort());
        client->startClient(this, kDirectBuffer, kConnectDelayMs);
    } else {
        client->setAddress(getProxyIp(), getProxyPort());
        client->startClient(this, kProxyBuffer, kConnectDelayMs);
    }
}

void GameManager::stopNetworkClient() { Client::getInstance()->stopClient(); }

void GameManager::stepNetworkClient(float dt) { PingNetwork::getInstance()->update(dt); }

void GameManager::NetEvent(int id, EventCode code) {
    stopCheckTimeout();
    pushEvent(code, id, "");
}

int GameManager::NetData(int id, char* bytes, int length) {
    int size = Packet::isPacket(bytes, length);
    if (size <= 0) return size;  // wait for more, or an oversized packet ends the connection
    if (id != keyedSession) {
        keyedSession = id;
        setSessionKey(getProxyKey());
        stampKeyHour();
    }
    auto* packet = new Packet();
    packet->readJson(bytes, size, getSessionKey());
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        if (events.size() >= static_cast<size_t>(kMaxQueuedPackets)) {
            // Nobody is reading: this channel's packets are dropped and the connection ends;
            // the other events (replies, purchases) stay.
            std::vector<SmEvent*> kept;
            for (SmEvent* e : events) {
                if (dynamic_cast<Packet*>(e->getObj()))
                    e->release();
                else
                    kept.push_back(e);
            }
            events.swap(kept);
            packet->release();
            return -1;
        }
    }
    // An unreadable body still arrives, as {"ec": 28}, so whoever waits on this type hears of it.
    pushEvent(packet->getType(), packet);
    PingNetwork::getInstance()->onPacketArrived();
    return size;
}
