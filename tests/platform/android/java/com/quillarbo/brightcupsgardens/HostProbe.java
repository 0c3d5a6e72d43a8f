package com.quillarbo.brightcupsgardens;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

// What the test reads and drives on the Java side: the calls the hosts received, the host's
// connectivity answer, and the natives called from Java code on this or a new thread.
final class HostProbe {
    private static final List<String> calls = new ArrayList<>();

    private HostProbe() {}

    // One line per call: name("arg", ...), null arguments as null.
    static synchronized void record(String name, String... args) {
        StringBuilder line = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0)
                line.append(", ");
            line.append(args[i] == null ? "null" : '"' + args[i] + '"');
        }
        calls.add(line.append(')').toString());
    }

    static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    static void setConnected(boolean connected) { AppActivity.connected = connected; }

    static int threadCount() { return Thread.activeCount(); }

    // Takes and gives back a lock of the test program's own. A Java thread calls it when it begins
    // and ends its work for the test, and the test around its calls into Java: the VM's own
    // hand-overs (a join, a future) are out of ThreadSanitizer's sight, this one is not.
    static native void handOff();

    static void callNative(String name) {
        switch (name) {
        case "initGameViaNative":
            AppActivity.initGameViaNative();
            break;
        case "myCppFunction":
            AppActivity.myCppFunction();
            break;
        case "myInternetMessage":
            AppActivity.myInternetMessage();
            break;
        case "AvailAd":
            AppActivity.AvailAd();
            break;
        case "NotAvailAd":
            AppActivity.NotAvailAd();
            break;
        case "ShowBannerAd":
            AppActivity.ShowBannerAd();
            break;
        case "HideBannerAd":
            AppActivity.HideBannerAd();
            break;
        case "endGame":
            Feedback.endGame();
            break;
        default:
            throw new IllegalArgumentException("no native " + name);
        }
    }

    // Runs the native on a thread of its own and waits for it; what it threw is thrown here.
    static void callNativeOnNewThread(String name) throws Throwable {
        Throwable[] thrown = new Throwable[1];
        Thread thread = new Thread(() -> {
            handOff();
            try {
                callNative(name);
            } catch (Throwable t) {
                thrown[0] = t;
            }
            handOff();
        }, "host-thread");
        thread.start();
        thread.join();
        if (thrown[0] != null)
            throw thrown[0];
    }

    // The symbol the VM looks up for each native of the host classes.
    static String[] nativeSymbols() {
        List<String> symbols = new ArrayList<>();
        for (Class<?> type : new Class<?>[] {AppActivity.class, Feedback.class}) {
            for (Method method : type.getDeclaredMethods()) {
                if (Modifier.isNative(method.getModifiers()))
                    symbols.add("Java_" + mangle(type.getName()) + "_" + mangle(method.getName()));
            }
        }
        return symbols.toArray(new String[0]);
    }

    private static String mangle(String name) {
        StringBuilder out = new StringBuilder();
        for (char c : name.toCharArray()) {
            if (c == '.' || c == '/')
                out.append('_');
            else if (c == '_')
                out.append("_1");
            else if (c == ';')
                out.append("_2");
            else if (c == '[')
                out.append("_3");
            else if (c < 128 && Character.isLetterOrDigit(c))
                out.append(c);
            else
                out.append(String.format("_0%04x", (int)c));
        }
        return out.toString();
    }
}
