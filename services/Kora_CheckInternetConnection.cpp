/*
 * Starts one HTTP probe for each checker as it is created and turns the response into
 * hasConnection. The probe ends in Finish, reached from OnFrame once the request is done or from
 * Instance, which blocks for it. A non-null probe_ means the answer is still out, and each such
 * checker holds one count in probing_, which Finish or the destructor gives back.
 */
#include "services/Kora_CheckInternetConnection.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Connectivity.h"
#include "platform/services/HttpClient.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_CheckInternetConnection);

Handle<Kora_CheckInternetConnection> Kora_CheckInternetConnection::instance_;
std::atomic<int> Kora_CheckInternetConnection::probing_{0};

void Kora_CheckInternetConnection::Fields(FieldVisitor& f, Kora_CheckInternetConnection& c) {
    f("hasConnection", c.hasConnection);
}

Kora_CheckInternetConnection* Kora_CheckInternetConnection::Instance() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    // The cached handle is static and can outlast its world, so a checker that belongs to another
    // world is looked up afresh.
    if (!instance_ || instance_->Owner().GetWorld() != world) {
        // An inactive checker (the answer was "no") is still the registered one.
        instance_ = world->FindComponent<Kora_CheckInternetConnection>(true);
        if (!instance_) instance_ = world->CreateObject("CheckInternetConnection")->AddComponent<Kora_CheckInternetConnection>();
    }
    instance_->WaitForProbe();
    return instance_.Get();
}

bool Kora_CheckInternetConnection::Probing() { return probing_.load() > 0; }

std::string Kora_CheckInternetConnection::ProbeAddress() {
    std::string address = StoredSettings::Current().GetText(kProbeAddressKey);
    return address.empty() ? kDefaultProbeAddress : address;
}

bool Kora_CheckInternetConnection::CheckConnection(const std::string& address, const std::atomic<bool>* cancel) {
    return HttpClient::Get(address, kTimeoutMilliseconds, cancel).status == 200;
}

Kora_CheckInternetConnection::~Kora_CheckInternetConnection() {
    // Finish has already given back the count when probe_ is null; lowering it twice could hide
    // another checker's running probe.
    if (!probe_) return;
    probe_.reset();  // cancelled: a game that quits mid-probe does not wait out the time-out
    --probing_;
}

void Kora_CheckInternetConnection::OnCreated() {
    GetWorld().SurviveSceneLoads(&Owner());
    // What asks through the platform (the free-coins button) reads this checker's answer.
    Connectivity::SetChecker([](World&) {
        // Captures no checker and asks Instance() on every call, so the first question may block
        // until the probe answers.
        const Kora_CheckInternetConnection* checker = Instance();
        return checker && checker->hasConnection;
    });
    probe_ = std::make_unique<HttpRequest>(ProbeAddress(), kTimeoutMilliseconds);
    ++probing_;
}

void Kora_CheckInternetConnection::OnFrame() {
    if (probe_ && probe_->Done()) Finish();
}

void Kora_CheckInternetConnection::WaitForProbe() {
    // Does nothing once the answer is in, so repeated Instance() calls do not wait again.
    if (probe_) Finish();
}

void Kora_CheckInternetConnection::Finish() {
    hasConnection = probe_->Wait().status == 200;
    probe_.reset();
    --probing_;
    if (!hasConnection) Owner().SetActive(false);
}

}  // namespace kora
