// link: core
// The configuration asset and the language pack on arbitrary input: the first part (up to a
// zero byte) is a JSON configuration packed into a scrambled container, the rest is the
// language pack file as it lies on disk. Loading, switching languages and every look-up run
// without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/EntryCrypto.h"
#include "core/SuperManager.h"
#include "fuzz/FuzzDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzzDir();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t zero = bytes.find('\0');
    std::string config = bytes.substr(0, zero), pack = zero == std::string::npos ? "" : bytes.substr(zero + 1);
    Obj source(Obj::Map);
    std::string container = config;  // raw bytes when they are not JSON
    if (source.loadFrom(config.data(), static_cast<int>(config.size()))) entry::encryptContainer(&source, "k", container);
    fuzzWrite("FUZZCFG", container);
    fuzzWrite("FUZZCFG.dat", pack);

    SuperManager* m = SuperManager::getInstance();
    m->loadConfig("FUZZCFG");
    for (int i = -1; i < 6; ++i) {
        m->getText(i), m->getImage(i), m->getBin(i), m->getPlist(i), m->getSound(i), m->getMusic(i), m->getFnt(i);
        m->getClientString(i);
    }
    m->nextLanguage();
    m->setLanguage("en");
    m->loadLanguage(-7);
    if (Obj* messages = m->getClientData("messages"))
        for (int i = 0; i < messages->size() && i < 64; ++i) m->getServerString(messages->at(i));
    m->getServerString(&source);
    return 0;
}
