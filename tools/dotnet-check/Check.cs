// check.exe read FILE            prints the record a binary-formatter file holds, as one line of JSON
// check.exe write FILE [player|promo|fresh]   writes a sample record, the same nrbf_tool writes
//
// The JSON is generic: objects list their fields in declaration order, lists print their live
// entries as arrays, floats use the shortest text that reads back to the same value. nrbf_tool
// prints the same shape, so the two outputs compare as text.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class Check
{
    static PlayerDataSerializeable SamplePlayer()
    {
        var p = new PlayerDataSerializeable();
        p.PlayerGold = 1234;
        p.PlayerCash = 56789;
        p.Rank = 3;
        p.xpoints = 4200;
        p.CarsList = new List<PlayerCar>();
        for (int i = 1; i <= 5; i++)
        {
            var c = new PlayerCar();
            c.ID = i;
            c.UnlockPrice = i == 1 ? 0 : i * 1000;
            c.UpgradePrice = 250 * i;
            c.UpgradeLevel = i - 1;
            c.Speed = 100f + 12.5f * i;
            c.Acceleration = 0.75f * i;
            c.Control = 0.1f * i;
            c.N2O = -1.5f + i;
            c.isLocked = i > 2;
            c.isFullyUpgraded = i == 5;
            p.CarsList.Add(c);
        }
        p.StarsList = new List<int>();
        foreach (int s in new[] { 3, 3, 2, 1, 3, 2, 1, 0, 0, 0, 0, -7 })
            p.StarsList.Add(s);
        p.envioronmentList = new List<PlayerEnvironment>();
        int[] prices = { 0, 5000, 12000 };
        for (int i = 1; i <= 3; i++)
        {
            var e = new PlayerEnvironment();
            e.ID = i;
            e.UnlockPrice = prices[i - 1];
            e.isLocked = i > 1;
            p.envioronmentList.Add(e);
        }
        p.CurrentSelectedVehicle = 2;
        p.CurrentMode = 1;
        p.CurrentEnvironment = 2;
        p.SelectedControl = 1;
        p.isSoundOn = false;
        p.isPromoClicked = true;
        p.currentSelectLevel = 7;
        p.isRateUSDone = true;
        p.isNotFirstTime = true;
        p.LastUnlockedLevel = 8;
        p.BestTime = 123.456f;
        return p;
    }

    // A record with its own initial values, empty car and environment lists, no star list.
    static PlayerDataSerializeable SampleFresh()
    {
        var p = new PlayerDataSerializeable();
        p.CarsList = new List<PlayerCar>();
        p.envioronmentList = new List<PlayerEnvironment>();
        return p;
    }

    static PromoDataSrialized SamplePromo()
    {
        var d = new PromoDataSrialized();
        d.PromoListList = new List<PromoDataSerializeableScript>();
        // Entry 3 repeats entry 1's literal: the formatter writes it once and refers back to it.
        string[] links = {
            "https://example.com/games/sky-rally", "https://example.com/games/cliff-bikes",
            "https://example.com/games/sky-rally", null, "https://example.com/games/\u00fcber-\u00dftunt-\u8dd1"
        };
        for (int i = 0; i < links.Length; i++)
        {
            var s = new PromoDataSerializeableScript();
            s.Id = i + 1;
            s.gameLink = links[i];
            s.isPromoClicked = i % 2 == 1;
            d.PromoListList.Add(s);
        }
        return d;
    }

    static void Json(StringBuilder o, object v)
    {
        if (v == null) { o.Append("null"); return; }
        if (v is bool) { o.Append((bool)v ? "true" : "false"); return; }
        if (v is int) { o.Append(((int)v).ToString(CultureInfo.InvariantCulture)); return; }
        if (v is float) { o.Append(((float)v).ToString("R", CultureInfo.InvariantCulture)); return; }
        if (v is string) { JsonString(o, (string)v); return; }
        if (v is IList)
        {
            o.Append('[');
            bool first = true;
            foreach (object item in (IList)v)
            {
                if (!first) o.Append(',');
                first = false;
                Json(o, item);
            }
            o.Append(']');
            return;
        }
        o.Append('{');
        bool firstField = true;
        foreach (FieldInfo f in v.GetType().GetFields(BindingFlags.Public | BindingFlags.Instance))
        {
            if (!firstField) o.Append(',');
            firstField = false;
            JsonString(o, f.Name);
            o.Append(':');
            Json(o, f.GetValue(v));
        }
        o.Append('}');
    }

    static void JsonString(StringBuilder o, string s)
    {
        o.Append('"');
        foreach (char c in s)
        {
            if (c == '"' || c == '\\') o.Append('\\').Append(c);
            else if (c < 0x20) o.AppendFormat("\\u{0:x4}", (int)c);
            else o.Append(c);
        }
        o.Append('"');
    }

    static int Main(string[] args)
    {
        if (args.Length >= 2 && args[0] == "read")
        {
            object root;
            using (var f = File.OpenRead(args[1]))
                root = new BinaryFormatter().Deserialize(f);
            var o = new StringBuilder();
            Json(o, root);
            var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
            stdout.Write(o.ToString());
            stdout.Write('\n');
            stdout.Flush();
            return 0;
        }
        if (args.Length >= 2 && args[0] == "write")
        {
            string kind = args.Length >= 3 ? args[2] : "player";
            object record;
            if (kind == "player") record = SamplePlayer();
            else if (kind == "promo") record = SamplePromo();
            else if (kind == "fresh") record = SampleFresh();
            else { Console.Error.WriteLine("unknown sample: " + kind); return 2; }
            using (var f = File.Create(args[1]))
                new BinaryFormatter().Serialize(f, record);
            return 0;
        }
        Console.Error.WriteLine("usage: check.exe read FILE | check.exe write FILE [player|promo|fresh]");
        return 2;
    }
}
