#pragma once
// ScriptedJavaClass: a class in the Android bridge's registry whose methods
// answer by script and record every call (the native plugins' fakes).
//
//   On(method, handler)      instance and static methods; "<init>" is the constructor
//   Returns / Throws         fixed answer or a Java exception for a method
//   calls()                  every call in order, with its thread and attachment
//
// Methods without a script return nothing (a void method that succeeds).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/native/android_bridge.h"

namespace platform::android {

class ScriptedJavaClass {
 public:
  // instance: 1, 2... in construction order; 0 for static calls and the constructor.
  using Handler = std::function<Result<JavaValue>(int instance, const JavaArgs& args)>;

  struct Call {
    int instance = 0;
    std::string method;
    JavaArgs args;
    std::vector<std::vector<uint8_t>> arrays;  // contents of byte-array arguments at the call
    bool renderThread = false;
    bool attached = false;
  };

  explicit ScriptedJavaClass(std::string className);  // registers the class
  ~ScriptedJavaClass();                                // removes it
  ScriptedJavaClass(const ScriptedJavaClass&) = delete;
  ScriptedJavaClass& operator=(const ScriptedJavaClass&) = delete;

  void On(const std::string& method, Handler handler);
  void Returns(const std::string& method, JavaValue value);
  void Throws(const std::string& method, std::string message);

  std::vector<Call> calls() const;
  std::vector<std::string> methodNames() const;  // of calls(), in order
  int count(const std::string& method) const;
  int instancesAlive() const;  // made and not yet released by every holder
  void ClearCalls();

  struct Shared;

 private:
  std::string className_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform::android
