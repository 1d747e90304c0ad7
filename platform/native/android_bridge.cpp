/*
 * Keeps Java class definitions, byte arrays and attached thread ids in one process-wide state
 * behind a single mutex, and routes constructions and calls made by name to the registered
 * callbacks. A class has to be registered before Construct or InvokeStatic can find it, while a
 * call on an existing object goes straight to its instance. Failures raised here are Results whose
 * text starts with a Java exception name. The mutex is not held while a callback runs, so a
 * callback may itself use the registry or the array functions.
 */
#include "platform/native/android_bridge.h"

#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <thread>

namespace platform::android {

namespace {

struct BridgeState {
  std::mutex mutex;
  std::map<std::string, JavaClassDefinition> classes;
  std::map<int64_t, std::vector<uint8_t>> arrays;
  // Starts at 1 because id 0 is the null reference.
  int64_t nextRef = 1;
  std::set<std::thread::id> attached;
};

// Built on first use, so a static initialiser in another file can already register classes; the
// language makes that first construction thread-safe.
BridgeState& State() {
  static BridgeState state;
  return state;
}

}  // namespace

// Registering a name again replaces its definition for later lookups; objects already constructed
// keep the instance they have.
void JavaClassRegistry::Register(const std::string& className, JavaClassDefinition definition) {
  std::lock_guard lock(State().mutex);
  State().classes[className] = std::move(definition);
}

void JavaClassRegistry::Remove(const std::string& className) {
  std::lock_guard lock(State().mutex);
  State().classes.erase(className);
}

bool JavaClassRegistry::Has(const std::string& className) {
  std::lock_guard lock(State().mutex);
  return State().classes.count(className) != 0;
}

void JavaClassRegistry::Clear() {
  std::lock_guard lock(State().mutex);
  State().classes.clear();
}

namespace {
// A copy, so the call itself runs without the registry lock.
std::optional<JavaClassDefinition> FindClass(const std::string& className) {
  std::lock_guard lock(State().mutex);
  auto it = State().classes.find(className);
  if (it == State().classes.end()) return std::nullopt;
  return it->second;
}
}  // namespace

Result<AndroidJavaObject> AndroidJavaObject::Construct(const std::string& className, const JavaArgs& args) {
  auto definition = FindClass(className);
  if (!definition) return Result<AndroidJavaObject>::Fail("ClassNotFoundException: " + className);
  if (!definition->construct) {
    return Result<AndroidJavaObject>::Fail("InstantiationException: " + className);
  }
  auto made = definition->construct(args);
  if (!made) return Result<AndroidJavaObject>::Fail(made.error());
  // A construct callback can succeed and still hand back null. Failing here means a successful
  // Construct yields an object whose valid() is true.
  if (!made.value()) return Result<AndroidJavaObject>::Fail("InstantiationException: " + className);
  return AndroidJavaObject(std::move(made.value()));
}

Result<JavaValue> AndroidJavaObject::Invoke(const std::string& method, const JavaArgs& args) const {
  if (!instance_) return Result<JavaValue>::Fail("NullPointerException: " + method + " on a released object");
  return instance_->Invoke(method, args);
}

Status AndroidJavaObject::Call(const std::string& method, const JavaArgs& args) const {
  auto result = Invoke(method, args);
  if (!result) return Status::Fail(result.error());
  return Status::Ok();
}

Result<JavaValue> AndroidJavaClass::InvokeStatic(const std::string& className, const std::string& method,
                                                 const JavaArgs& args) {
  auto definition = FindClass(className);
  if (!definition) return Result<JavaValue>::Fail("ClassNotFoundException: " + className);
  // The definition has no static entry point at all, so the same error comes back whichever method
  // was asked for.
  if (!definition->callStatic) return Result<JavaValue>::Fail("NoSuchMethodError: " + method);
  return definition->callStatic(method, args);
}

LocalRef AndroidJNI::NewByteArray(std::span<const uint8_t> bytes) {
  std::lock_guard lock(State().mutex);
  // Ids count up and a deleted one is not handed out again before Reset: after making 1 and 2 and
  // deleting 1, the next is 3.
  LocalRef ref{State().nextRef++};
  State().arrays.emplace(ref.id, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return ref;
}

std::vector<uint8_t> AndroidJNI::ByteArrayContents(LocalRef array) {
  std::lock_guard lock(State().mutex);
  auto it = State().arrays.find(array.id);
  // Returns a copy made under the lock, since another thread may delete the array as soon as the
  // lock is released.
  return it == State().arrays.end() ? std::vector<uint8_t>() : it->second;
}

void AndroidJNI::DeleteLocalRef(LocalRef ref) {
  std::lock_guard lock(State().mutex);
  State().arrays.erase(ref.id);
}

int AndroidJNI::liveLocalRefs() {
  std::lock_guard lock(State().mutex);
  return static_cast<int>(State().arrays.size());
}

Result<MethodId> AndroidJNI::GetMethodID(const AndroidJavaObject& object, const std::string& name,
                                         const std::string& signature) {
  if (!object.valid()) return Result<MethodId>::Fail("NullPointerException: GetMethodID on a released object");
  if (!object.instance()->HasMethod(name, signature)) {
    return Result<MethodId>::Fail("NoSuchMethodError: " + name + signature);
  }
  return MethodId{name, signature};
}

Result<bool> AndroidJNI::CallBooleanMethod(const AndroidJavaObject& object, const MethodId& method,
                                           const JavaArgs& args) {
  // Dispatch is by name and arguments; the signature is not passed on. A method that returns, say,
  // an int32_t gives a ClassCastException failure, not a converted bool.
  return JavaResultAs<bool>(method.name, object.Invoke(method.name, args));
}

void AndroidJNI::AttachCurrentThread() {
  std::lock_guard lock(State().mutex);
  State().attached.insert(std::this_thread::get_id());
}

bool AndroidJNI::IsCurrentThreadAttached() {
  std::lock_guard lock(State().mutex);
  return State().attached.count(std::this_thread::get_id()) != 0;
}

// Registered classes stay; JavaClassRegistry::Clear drops those. Numbering restarts at 1, so a
// reference kept from before would name the first array made afterwards.
void AndroidJNI::Reset() {
  std::lock_guard lock(State().mutex);
  State().arrays.clear();
  State().attached.clear();
  State().nextRef = 1;
}

}  // namespace platform::android
