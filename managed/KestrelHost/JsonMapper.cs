// Maps JSON text to and from objects of any managed type, hot-fix types included:
// public fields and public read/write properties by name; lists, arrays and
// string-keyed dictionaries; enums as numbers. Members missing from the text keep
// their defaults; unknown members in the text are skipped.
//
//   var data = JsonMapper.ToObject<LoginData>(text);
//   string text = JsonMapper.ToJson(data);
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Text;

namespace Kestrel
{
    public class JsonException : Exception
    {
        public JsonException(string message) : base(message) { }
    }

    public static class JsonMapper
    {
        const BindingFlags Members = BindingFlags.Public | BindingFlags.Instance;

        public static string ToJson(object value)
        {
            var sb = new StringBuilder();
            Write(sb, value);
            return sb.ToString();
        }

        public static T ToObject<T>(string json) { return (T)ToObject(json, typeof(T)); }

        public static object ToObject(string json, Type type)
        {
            if (json == null) throw new ArgumentNullException("json");
            var reader = new Reader(json);
            object tree = reader.ReadValue();
            reader.ExpectEnd();
            return Convert(tree, type, "$");
        }

        // ---- writing
        static void Write(StringBuilder sb, object v)
        {
            if (v == null) { sb.Append("null"); return; }
            Type t = v.GetType();
            if (v is string) { WriteString(sb, (string)v); return; }
            if (v is bool) { sb.Append((bool)v ? "true" : "false"); return; }
            if (v is char) { WriteString(sb, v.ToString()); return; }
            if (t.IsEnum) { sb.Append(System.Convert.ToInt64(v).ToString(CultureInfo.InvariantCulture)); return; }
            if (v is float) { sb.Append(((float)v).ToString("R", CultureInfo.InvariantCulture)); return; }
            if (v is double) { sb.Append(((double)v).ToString("R", CultureInfo.InvariantCulture)); return; }
            if (t.IsPrimitive || v is decimal) { sb.Append(System.Convert.ToString(v, CultureInfo.InvariantCulture)); return; }
            var dict = v as IDictionary;
            if (dict != null)
            {
                sb.Append('{');
                bool first = true;
                foreach (DictionaryEntry e in dict)
                {
                    if (!first) sb.Append(',');
                    first = false;
                    WriteString(sb, System.Convert.ToString(e.Key, CultureInfo.InvariantCulture));
                    sb.Append(':');
                    Write(sb, e.Value);
                }
                sb.Append('}');
                return;
            }
            var list = v as IEnumerable;
            if (list != null)
            {
                sb.Append('[');
                bool first = true;
                foreach (object item in list)
                {
                    if (!first) sb.Append(',');
                    first = false;
                    Write(sb, item);
                }
                sb.Append(']');
                return;
            }
            sb.Append('{');
            bool firstMember = true;
            foreach (FieldInfo f in t.GetFields(Members))
            {
                if (!firstMember) sb.Append(',');
                firstMember = false;
                WriteString(sb, f.Name);
                sb.Append(':');
                Write(sb, f.GetValue(v));
            }
            foreach (PropertyInfo p in t.GetProperties(Members))
            {
                if (!p.CanRead || !p.CanWrite || p.GetIndexParameters().Length != 0) continue;
                if (!firstMember) sb.Append(',');
                firstMember = false;
                WriteString(sb, p.Name);
                sb.Append(':');
                Write(sb, p.GetValue(v, null));
            }
            sb.Append('}');
        }

        static void WriteString(StringBuilder sb, string s)
        {
            sb.Append('"');
            foreach (char c in s)
            {
                switch (c)
                {
                    case '"': sb.Append("\\\""); break;
                    case '\\': sb.Append("\\\\"); break;
                    case '\n': sb.Append("\\n"); break;
                    case '\r': sb.Append("\\r"); break;
                    case '\t': sb.Append("\\t"); break;
                    default:
                        if (c < ' ') sb.Append("\\u").Append(((int)c).ToString("x4"));
                        else sb.Append(c);
                        break;
                }
            }
            sb.Append('"');
        }

        // ---- mapping a parsed tree (Dictionary<string, object>, List<object>, string,
        // double, bool, null) onto a type
        static object Convert(object node, Type type, string path)
        {
            if (node == null)
            {
                if (type.IsValueType && Nullable.GetUnderlyingType(type) == null)
                    throw new JsonException(path + ": null for a " + type.Name);
                return null;
            }
            Type inner = Nullable.GetUnderlyingType(type);
            if (inner != null) type = inner;
            if (type == typeof(object)) return node;
            if (type == typeof(string))
            {
                if (node is string) return node;
                throw new JsonException(path + ": expected text");
            }
            if (type == typeof(bool))
            {
                if (node is bool) return node;
                throw new JsonException(path + ": expected true or false");
            }
            if (type.IsEnum)
            {
                if (node is double) return Enum.ToObject(type, (long)(double)node);
                if (node is string) return Enum.Parse(type, (string)node);
                throw new JsonException(path + ": expected a number for " + type.Name);
            }
            if (type.IsPrimitive || type == typeof(decimal))
            {
                if (!(node is double)) throw new JsonException(path + ": expected a number");
                if (type == typeof(char)) return (char)(double)node;
                return System.Convert.ChangeType((double)node, type, CultureInfo.InvariantCulture);
            }
            if (type.IsArray)
            {
                var items = AsList(node, path);
                Type element = type.GetElementType();
                Array array = Array.CreateInstance(element, items.Count);
                for (int i = 0; i < items.Count; ++i) array.SetValue(Convert(items[i], element, path + "[" + i + "]"), i);
                return array;
            }
            if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>))
            {
                var items = AsList(node, path);
                Type element = type.GetGenericArguments()[0];
                var list = (IList)Activator.CreateInstance(type);
                for (int i = 0; i < items.Count; ++i) list.Add(Convert(items[i], element, path + "[" + i + "]"));
                return list;
            }
            var members = node as Dictionary<string, object>;
            if (members == null) throw new JsonException(path + ": expected an object for " + type.Name);
            if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(Dictionary<,>))
            {
                Type[] args = type.GetGenericArguments();
                var dict = (IDictionary)Activator.CreateInstance(type);
                foreach (var kv in members)
                {
                    object key = args[0] == typeof(string) ? kv.Key : System.Convert.ChangeType(kv.Key, args[0], CultureInfo.InvariantCulture);
                    dict[key] = Convert(kv.Value, args[1], path + "." + kv.Key);
                }
                return dict;
            }
            object result = Activator.CreateInstance(type);
            foreach (var kv in members)
            {
                FieldInfo f = type.GetField(kv.Key, Members);
                if (f != null) { f.SetValue(result, Convert(kv.Value, f.FieldType, path + "." + kv.Key)); continue; }
                PropertyInfo p = type.GetProperty(kv.Key, Members);
                if (p != null && p.CanWrite) p.SetValue(result, Convert(kv.Value, p.PropertyType, path + "." + kv.Key), null);
            }
            return result;
        }

        static List<object> AsList(object node, string path)
        {
            var list = node as List<object>;
            if (list == null) throw new JsonException(path + ": expected an array");
            return list;
        }

        // ---- reading text into a tree
        sealed class Reader
        {
            readonly string m_s;
            int m_i;
            public Reader(string s) { m_s = s; }

            JsonException Error(string what) { return new JsonException("JSON at offset " + m_i + ": " + what); }

            void Skip() { while (m_i < m_s.Length && char.IsWhiteSpace(m_s[m_i])) m_i++; }

            public void ExpectEnd()
            {
                Skip();
                if (m_i != m_s.Length) throw Error("unexpected text after the value");
            }

            public object ReadValue()
            {
                Skip();
                if (m_i >= m_s.Length) throw Error("unexpected end");
                char c = m_s[m_i];
                if (c == '{') return ReadObject();
                if (c == '[') return ReadArray();
                if (c == '"') return ReadString();
                if (Word("true")) return true;
                if (Word("false")) return false;
                if (Word("null")) return null;
                return ReadNumber();
            }

            bool Word(string w)
            {
                if (string.CompareOrdinal(m_s, m_i, w, 0, w.Length) != 0) return false;
                m_i += w.Length;
                return true;
            }

            Dictionary<string, object> ReadObject()
            {
                var d = new Dictionary<string, object>();
                m_i++;
                Skip();
                if (m_i < m_s.Length && m_s[m_i] == '}') { m_i++; return d; }
                for (;;)
                {
                    Skip();
                    if (m_i >= m_s.Length || m_s[m_i] != '"') throw Error("expected a member name");
                    string key = ReadString();
                    Skip();
                    if (m_i >= m_s.Length || m_s[m_i] != ':') throw Error("expected ':'");
                    m_i++;
                    d[key] = ReadValue();
                    Skip();
                    if (m_i < m_s.Length && m_s[m_i] == ',') { m_i++; continue; }
                    if (m_i < m_s.Length && m_s[m_i] == '}') { m_i++; return d; }
                    throw Error("expected ',' or '}'");
                }
            }

            List<object> ReadArray()
            {
                var list = new List<object>();
                m_i++;
                Skip();
                if (m_i < m_s.Length && m_s[m_i] == ']') { m_i++; return list; }
                for (;;)
                {
                    list.Add(ReadValue());
                    Skip();
                    if (m_i < m_s.Length && m_s[m_i] == ',') { m_i++; continue; }
                    if (m_i < m_s.Length && m_s[m_i] == ']') { m_i++; return list; }
                    throw Error("expected ',' or ']'");
                }
            }

            string ReadString()
            {
                var sb = new StringBuilder();
                m_i++;
                while (m_i < m_s.Length)
                {
                    char c = m_s[m_i++];
                    if (c == '"') return sb.ToString();
                    if (c != '\\') { sb.Append(c); continue; }
                    if (m_i >= m_s.Length) break;
                    char e = m_s[m_i++];
                    switch (e)
                    {
                        case '"': case '\\': case '/': sb.Append(e); break;
                        case 'b': sb.Append('\b'); break;
                        case 'f': sb.Append('\f'); break;
                        case 'n': sb.Append('\n'); break;
                        case 'r': sb.Append('\r'); break;
                        case 't': sb.Append('\t'); break;
                        case 'u':
                            if (m_i + 4 > m_s.Length) throw Error("short \\u escape");
                            sb.Append((char)int.Parse(m_s.Substring(m_i, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture));
                            m_i += 4;
                            break;
                        default: throw Error("bad escape \\" + e);
                    }
                }
                throw Error("unterminated text");
            }

            double ReadNumber()
            {
                int start = m_i;
                while (m_i < m_s.Length && "+-0123456789.eE".IndexOf(m_s[m_i]) >= 0) m_i++;
                double d;
                if (m_i == start || !double.TryParse(m_s.Substring(start, m_i - start), NumberStyles.Float, CultureInfo.InvariantCulture, out d))
                    throw Error("expected a value");
                return d;
            }
        }
    }
}
