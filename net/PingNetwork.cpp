// The response-time monitor of the raw TCP channel, on a connection of its own.
#include "net/PingNetwork.h"

#include <string>

#include "net/Packet.h"
#include "net/PingListener.h"

PingNetwork* PingNetwork::getInstance() {
    static PingNetwork* instance = new PingNetwork();  // lives for the whole run, as its worker may
    return instance;
}

PingNetwork::~PingNetwork() { stop(); }

// A zero or negative argument keeps the current setting, so one of the two can be changed alone.
void PingNetwork::setupTime(float i, float limit) {
    if (i > 0) interval = i;
    if (limit > 0) connectLimit = limit;
}

void PingNetwork::start(const std::string& host, const std::string& port) {
    stop();
    started = true;
    client.setAddress(host, port);
    client.startClient(this, kBufferSize, kDelayMs);
}

void PingNetwork::stop() {
    // Called before the lock is taken: the worker enters NetData under the client's mutex and then
    // wants answerMutex, so the opposite order here could deadlock. The samples and the mean
    // survive a stop.
    client.stopClient();
    started = false;
    slow = false;
    pending = false;
    timer = connectingTime = 0;
    std::lock_guard<std::mutex> lock(answerMutex);
    waitingFor = 0;
    answered = false;
}

void PingNetwork::update(float dt) {
    if (!started) return;
    timer += dt;
    if (client.isConnecting()) {
        connectingTime += dt;
        if (connectingTime > connectLimit) {
            client.stopClient();
            connectingTime = 0;
            // Makes the restart wait a full period from here.
            timer = 0;
        }
        return;
    }
    connectingTime = 0;

    bool gotAnswer = false;
    float ms = 0;
    {
        // The answer is taken out under the lock but reported after it, so a listener may call
        // stop, which locks the same mutex.
        std::lock_guard<std::mutex> lock(answerMutex);
        if (answered) {
            gotAnswer = true;
            ms = answerMs;
            answered = false;
        }
    }
    if (gotAnswer) {
        pending = false;
        addSample(ms);
        report();
    }

    // With the default interval this is 5 s, or 2.5 s while slow.
    float due = slow ? interval / 2 : interval;
    if (timer < due) return;
    timer = 0;
    if (client.isSleep()) {
        client.startClient(this, kBufferSize, kDelayMs);
        return;
    }
    if (!client.isConnected()) return;
    if (pending) {
        // No answer within the interval: the peer is slow or gone; a fresh ping goes out.
        pending = false;
        // A missing answer adds no sample, so the mean stays as it was.
        slow = true;
        report();
    }
    sendPing();
}

void PingNetwork::sendPing() {
    Packet ping;
    ping.setType(kPingType);
    ping.setFlag(0);
    // Id 0 means no ping in flight, so the counter skips it when it wraps: 4294967295 is followed
    // by 1.
    ping.setRequestID(++sequence == 0 ? ++sequence : sequence);
    std::string bytes;
    ping.writeJson(bytes);
    {
        std::lock_guard<std::mutex> lock(answerMutex);
        // Set before sending, since the answer may reach the worker before sendData returns.
        waitingFor = ping.getRequestID();
        answered = false;
        sentAt = std::chrono::steady_clock::now();
    }
    pending = client.sendData(bytes.data(), static_cast<int>(bytes.size()));
}

int PingNetwork::NetData(int id, char* bytes, int length) {
    Packet answer;
    int size = answer.readJson(bytes, length, "");
    if (size <= 0) return size;
    std::lock_guard<std::mutex> lock(answerMutex);
    // A late answer to an earlier ping carries an old id: it is consumed but not measured.
    if (answer.getType() == kPingType && answer.getRequestID() != 0 && answer.getRequestID() == waitingFor) {
        answerMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - sentAt).count();
        answered = true;
        waitingFor = 0;
    }
    return size;
}

void PingNetwork::addSample(float ms) {
    lastMs = ms;
    // Judged against the mean before this sample joins it, and the first sample is never slow.
    // After a single 100 ms sample, 130 ms is slow (over 120) and the mean becomes 115.
    slow = !samples.empty() && ms > kSlowFactor * meanMs;
    samples.push_back(ms);
    if (static_cast<int>(samples.size()) > kSamples) samples.pop_front();
    float sum = 0;
    for (float s : samples) sum += s;
    meanMs = sum / static_cast<float>(samples.size());
}

void PingNetwork::report() {
    if (listener) listener->onPingState(slow, meanMs);
}
