package com.quillarbo.brightcupsgardens;

// The host activity as the game library sees it: each static method the game calls records
// what it was given, and the natives are the game's entry points.
public class AppActivity {
    static volatile boolean connected;

    public static void hideAd() { HostProbe.record("hideAd"); }
    public static void showAd() { HostProbe.record("showAd"); }
    public static void loadAdmob() { HostProbe.record("loadAdmob"); }
    public static void isAvailAd() { HostProbe.record("isAvailAd"); }
    public static void loadAdcolony_Reward() { HostProbe.record("loadAdcolony_Reward"); }
    public static void setValueForCheckScreen(String value) {
        HostProbe.record("setValueForCheckScreen", value);
    }
    public static void showMoreApps(String link) { HostProbe.record("showMoreApps", link); }

    public static void loadApp(String a, String b, String c, String d, String e, String f) {
        HostProbe.record("loadApp", a, b, c, d, e, f);
    }

    public static void SaveImageAndroidJNI() { HostProbe.record("SaveImageAndroidJNI"); }
    public static void ShareImageJNI() { HostProbe.record("ShareImageJNI"); }

    public static void openURL(String link) { HostProbe.record("openURL", link); }
    public static void showMessageBox(String title, String message) {
        HostProbe.record("showMessageBox", title, message);
    }

    public static boolean isConnected() {
        HostProbe.record("isConnected");
        return connected;
    }

    public static native void initGameViaNative();
    public static native void myCppFunction();
    public static native void myInternetMessage();
    public static native void AvailAd();
    public static native void NotAvailAd();
    public static native void ShowBannerAd();
    public static native void HideBannerAd();

    // The surface and the activity's life; SurfaceHost calls them as Android would.
    public static native void nativeSurfaceCreated(String writableFolder, String assetRoot);
    public static native void nativeSurfaceChanged(int width, int height);
    public static native boolean nativeDrawFrame(long frameTimeNanos);
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    public static native boolean nativeKeyEvent(int keyCode, boolean pressed);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeOnDestroy();
}
