#pragma once
// The bridge to Android classes, over an in-process class registry: classes are
// registered by name (the native plugins' fakes), constructed and called by
// name with string, boolean, int and byte-array values. A Java exception
// raised inside a call comes back as a failed Result carrying its message.
//
//   JavaClassRegistry                register / remove a class by its full name
//   AndroidJavaObject::Construct     new instance; Call / Call<R>; Dispose
//   AndroidJavaClass::CallStatic<R>  static method of a class
//   AndroidJNI                       raw interface: byte arrays, method ids, local refs,
//                                    attaching threads to the runtime
//
// Everything here may be used from the main thread and the render thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/result.h"

namespace platform::android {

// A local reference to a runtime object (a byte array made by NewByteArray); 0 is null.
struct LocalRef {
  int64_t id = 0;
  bool operator==(const LocalRef&) const = default;
};

using JavaValue = std::variant<std::monostate, bool, int32_t, std::string, LocalRef>;
using JavaArgs = std::vector<JavaValue>;

// One instance of a registered class.
class JavaInstance {
 public:
  virtual ~JavaInstance() = default;
  virtual Result<JavaValue> Invoke(const std::string& method, const JavaArgs& args) = 0;
  // For GetMethodID: whether a method of that name and JNI signature exists.
  virtual bool HasMethod(const std::string& method, const std::string& signature) const = 0;
};

struct JavaClassDefinition {
  std::function<Result<std::shared_ptr<JavaInstance>>(const JavaArgs&)> construct;
  std::function<Result<JavaValue>(const std::string& method, const JavaArgs&)> callStatic;
};

class JavaClassRegistry {
 public:
  static void Register(const std::string& className, JavaClassDefinition definition);
  static void Remove(const std::string& className);
  static bool Has(const std::string& className);
  static void Clear();
};

class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;
  // "ClassNotFoundException: <name>" when no such class is registered.
  static Result<AndroidJavaObject> Construct(const std::string& className, const JavaArgs& args = {});

  Result<JavaValue> Invoke(const std::string& method, const JavaArgs& args = {}) const;
  Status Call(const std::string& method, const JavaArgs& args = {}) const;
  template <typename R>
  Result<R> Call(const std::string& method, const JavaArgs& args = {}) const;

  // Releases this reference; further calls fail.
  void Dispose() { instance_.reset(); }
  bool valid() const { return instance_ != nullptr; }
  JavaInstance* instance() const { return instance_.get(); }

 private:
  explicit AndroidJavaObject(std::shared_ptr<JavaInstance> instance) : instance_(std::move(instance)) {}
  std::shared_ptr<JavaInstance> instance_;
};

class AndroidJavaClass {
 public:
  static Result<JavaValue> InvokeStatic(const std::string& className, const std::string& method,
                                        const JavaArgs& args = {});
  template <typename R>
  static Result<R> CallStatic(const std::string& className, const std::string& method, const JavaArgs& args = {});
};

// The value as R, or a failure naming the method when it returned something else.
template <typename R>
Result<R> JavaResultAs(const std::string& method, Result<JavaValue> value) {
  if (!value) return Result<R>::Fail(value.error());
  if (const R* r = std::get_if<R>(&value.value())) return *r;
  return Result<R>::Fail("ClassCastException: " + method + " returned another type");
}

template <typename R>
Result<R> AndroidJavaObject::Call(const std::string& method, const JavaArgs& args) const {
  return JavaResultAs<R>(method, Invoke(method, args));
}

template <typename R>
Result<R> AndroidJavaClass::CallStatic(const std::string& className, const std::string& method,
                                       const JavaArgs& args) {
  return JavaResultAs<R>(method, InvokeStatic(className, method, args));
}

struct MethodId {
  std::string name;
  std::string signature;
};

class AndroidJNI {
 public:
  static LocalRef NewByteArray(std::span<const uint8_t> bytes);
  // The bytes of a live array (empty for an unknown reference).
  static std::vector<uint8_t> ByteArrayContents(LocalRef array);
  static void DeleteLocalRef(LocalRef ref);
  static int liveLocalRefs();

  // "NoSuchMethodError: <name><signature>" when the instance's class has no such method.
  static Result<MethodId> GetMethodID(const AndroidJavaObject& object, const std::string& name,
                                      const std::string& signature);
  static Result<bool> CallBooleanMethod(const AndroidJavaObject& object, const MethodId& method,
                                        const JavaArgs& args);

  // Attaching an attached thread is harmless.
  static void AttachCurrentThread();
  static bool IsCurrentThreadAttached();

  // Forgets every local reference and attachment (tests).
  static void Reset();
};

}  // namespace platform::android
