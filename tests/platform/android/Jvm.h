#pragma once

// The one VM a test program may have, started before the first test with strict JNI checks and
// the Java host stand-ins (compiled at build time) on its class path. The game's natives are
// registered with it from this program, as System.loadLibrary would bind them on a phone.

#include <jni.h>

#include <string>
#include <vector>

namespace jvm {

JavaVM* vm();
// The environment of the thread that started the VM: the tests' own.
JNIEnv* env();
// com.quillarbo.brightcupsgardens.HostProbe.
jclass probe();

// The lock HostProbe.handOff takes: the test takes it around its calls into Java code that runs
// on threads of its own, so that what those threads did is seen as done before.
void handOff();

// Fails the test on a Java exception left pending, with its description.
void expectNoJavaException();

std::u16string fromJava(jstring text);

// The calls Java's hosts received since the last take, in order, as name("arg", ...).
std::vector<std::u16string> takeCalls();

} // namespace jvm

// The game library's JNI surface (platform/android), built into this program.
extern "C" {
jint JNI_OnLoad(JavaVM* vm, void* reserved);
}
