package com.quillarbo.brightcupsgardens;

// A host that gets its methods wrong: only hideAd matches; showAd is not static, showMoreApps
// takes the wrong type, and the two that match by signature throw.
public class PartialHost {
    public static void hideAd() { HostProbe.record("hideAd"); }

    public void showAd() { HostProbe.record("showAd"); }

    public static void showMoreApps(int link) { HostProbe.record("showMoreApps", Integer.toString(link)); }

    public static void loadAdmob() {
        HostProbe.record("loadAdmob");
        throw new IllegalStateException("no ad network");
    }

    public static boolean isConnected() {
        HostProbe.record("isConnected");
        throw new SecurityException("no network permission");
    }
}
