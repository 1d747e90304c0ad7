/*
 * Keeps one mutex-guarded Shared block per scripted class and routes constructor, static and
 * instance calls through Shared::Dispatch, which records the call and then runs the matching
 * handler. The registry's callbacks hold Shared weakly, while each ScriptedInstance holds it
 * strongly. An instance can therefore outlive the ScriptedJavaClass and still answer, but
 * constructing through an old definition fails once Shared is gone.
 */
#include "platform/native/scripted_java_class.h"

#include <map>

#include "platform/gfx/render_thread.h"

namespace platform::android {

struct ScriptedJavaClass::Shared {
  mutable std::mutex mutex;
  std::map<std::string, Handler> handlers;
  std::vector<Call> calls;
  int made = 0;
  int alive = 0;

  // Copies byte-array contents before the handler runs, so the record shows them as they were at
  // the call. The call is logged first, so a handler that reads calls() finds its own entry, and
  // failing calls are logged too.
  Result<JavaValue> Dispatch(int instance, const std::string& method, const JavaArgs& args) {
    Call call{instance, method, args, {}, RenderThread::OnRenderThread(), AndroidJNI::IsCurrentThreadAttached()};
    for (const JavaValue& arg : args) {
      if (const LocalRef* ref = std::get_if<LocalRef>(&arg)) call.arrays.push_back(AndroidJNI::ByteArrayContents(*ref));
    }
    Handler handler;
    {
      std::lock_guard lock(mutex);
      calls.push_back(std::move(call));
      auto it = handlers.find(method);
      if (it != handlers.end()) handler = it->second;
    }
    // The lock is released by now and the handler is a copy, so a script may call On, calls() or
    // another scripted method without deadlocking on the non-recursive mutex.
    if (!handler) return JavaValue{};
    return handler(instance, args);
  }
};

namespace {

class ScriptedInstance : public JavaInstance {
 public:
  ScriptedInstance(std::shared_ptr<ScriptedJavaClass::Shared> shared, int number)
      : shared_(std::move(shared)), number_(number) {}
  ~ScriptedInstance() override {
    std::lock_guard lock(shared_->mutex);
    --shared_->alive;
  }
  Result<JavaValue> Invoke(const std::string& method, const JavaArgs& args) override {
    return shared_->Dispatch(number_, method, args);
  }
  // Ignores the signature. A method without a script reports false here, although Invoke on it
  // succeeds with an empty value.
  bool HasMethod(const std::string& method, const std::string&) const override {
    std::lock_guard lock(shared_->mutex);
    return shared_->handlers.count(method) != 0;
  }

 private:
  std::shared_ptr<ScriptedJavaClass::Shared> shared_;
  int number_;
};

}  // namespace

ScriptedJavaClass::ScriptedJavaClass(std::string className)
    : className_(std::move(className)), shared_(std::make_shared<Shared>()) {
  std::weak_ptr<Shared> weak = shared_;
  JavaClassDefinition definition;
  definition.construct = [weak](const JavaArgs& args) -> Result<std::shared_ptr<JavaInstance>> {
    auto shared = weak.lock();
    if (!shared) return Result<std::shared_ptr<JavaInstance>>::Fail("ClassNotFoundException");
    // A scripted "<init>" failure returns before the counters change, so no instance number is
    // used up.
    auto answer = shared->Dispatch(0, "<init>", args);
    if (!answer) return Result<std::shared_ptr<JavaInstance>>::Fail(answer.error());
    std::lock_guard lock(shared->mutex);
    ++shared->alive;
    // made only grows, so numbers are not reused: after two constructions and one release, alive
    // is 1 and the next instance is number 3.
    return std::shared_ptr<JavaInstance>(std::make_shared<ScriptedInstance>(shared, ++shared->made));
  };
  definition.callStatic = [weak](const std::string& method, const JavaArgs& args) -> Result<JavaValue> {
    auto shared = weak.lock();
    if (!shared) return Result<JavaValue>::Fail("ClassNotFoundException");
    return shared->Dispatch(0, method, args);
  };
  JavaClassRegistry::Register(className_, std::move(definition));
}

ScriptedJavaClass::~ScriptedJavaClass() { JavaClassRegistry::Remove(className_); }

// A later script for the same method replaces the earlier one.
void ScriptedJavaClass::On(const std::string& method, Handler handler) {
  std::lock_guard lock(shared_->mutex);
  shared_->handlers[method] = std::move(handler);
}

void ScriptedJavaClass::Returns(const std::string& method, JavaValue value) {
  On(method, [value](int, const JavaArgs&) -> Result<JavaValue> { return value; });
}

void ScriptedJavaClass::Throws(const std::string& method, std::string message) {
  On(method, [message](int, const JavaArgs&) -> Result<JavaValue> { return Result<JavaValue>::Fail(message); });
}

std::vector<ScriptedJavaClass::Call> ScriptedJavaClass::calls() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->calls;
}

std::vector<std::string> ScriptedJavaClass::methodNames() const {
  std::lock_guard lock(shared_->mutex);
  std::vector<std::string> names;
  for (const Call& c : shared_->calls) names.push_back(c.method);
  return names;
}

int ScriptedJavaClass::count(const std::string& method) const {
  std::lock_guard lock(shared_->mutex);
  int n = 0;
  for (const Call& c : shared_->calls) n += c.method == method;
  return n;
}

int ScriptedJavaClass::instancesAlive() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->alive;
}

// Scripts and instance counters stay; numbering goes on from where it was.
void ScriptedJavaClass::ClearCalls() {
  std::lock_guard lock(shared_->mutex);
  shared_->calls.clear();
}

}  // namespace platform::android
