#pragma once
// Could the device reach the internet when the game started? One HTTP probe of a public page,
// made when the checker is created and kept for the whole run; reached through Instance(), which
// creates the checker on demand.
//
// The probe address is the stored text "ConnectivityProbeAddress" (kDefaultProbeAddress when
// empty); only a 200 answer counts as connected, within kTimeoutMilliseconds.
//
// Where the player could see it: the request itself runs on its own (HttpRequest), so a checker
// placed in the splash scene probes behind the loading bar (the splash holds the menu until
// Probing() is false). Whoever asks Instance() while the probe is still out waits for it on the
// main thread, as long as it takes (at most the time-out): the answer read after Instance() is
// always the final one.

#include <atomic>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/services/HttpRequest.h"

namespace kora {

class Kora_CheckInternetConnection : public Component {
public:
    static constexpr long kTimeoutMilliseconds = 5000;
    static constexpr const char* kProbeAddressKey = "ConnectivityProbeAddress";
    static constexpr const char* kDefaultProbeAddress = "http://www.example.com/";

    bool hasConnection = false;  // the probe's answer; final once Instance() has returned

    static void Fields(FieldVisitor& f, Kora_CheckInternetConnection& c);

    // The registered checker: the first one in the loaded scenes, or a new object
    // "CheckInternetConnection" carrying one. Waits for its probe to finish.
    static Kora_CheckInternetConnection* Instance();
    // Whether any checker's probe is still out (the splash waits on this).
    static bool Probing();

    // The probe itself, blocking: true only for an HTTP 200 from the probe address.
    static bool CheckConnection(const std::string& address, const std::atomic<bool>* cancel = nullptr);
    static std::string ProbeAddress();

    ~Kora_CheckInternetConnection() override;
    void OnCreated() override;
    void OnFrame() override;
    bool ProbeDone() const { return !probe_; }
    // Waits for the probe (main thread) and applies its answer.
    void WaitForProbe();

private:
    void Finish();

    std::unique_ptr<HttpRequest> probe_;
    static Handle<Kora_CheckInternetConnection> instance_;
    static std::atomic<int> probing_;
};

}  // namespace kora
