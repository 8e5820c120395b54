#include "render/glass_shader.h"

#include <cstring>
#include <string>

#include "platform/window.h"

// Lines end in CR LF and the last has no break: the lengths handed to the
// compiler are the exact character counts.
const char glassVertexSource[] =
    "varying vec2 vTexCoord;\r\n"
    "varying vec3 v;\r\n"
    "void main(void) {\r\n"
    " v = gl_Vertex.xyz;\r\n"
    " vTexCoord = gl_MultiTexCoord0.xy;\r\n"
    " gl_Position = ftransform();\r\n"
    " gl_FrontColor = gl_Color;\r\n"
    "}";

const char glassFragmentSource[] =
    "uniform sampler2D colorTexture;\r\n"
    "uniform sampler2D BG;\r\n"
    "varying vec2 vTexCoord;\r\n"
    "varying vec3 v;\r\n"
    "void main (void){\r\n"
    " vec4 color = texture2D(colorTexture, vTexCoord.st);\r\n"
    " vec3 norm = vec3(-1.0+color.r*2,-1.0+color.g*2.0,1.0-color.b);\r\n"
    " vec3 vdir = vec3(-(v.x-512),-(v.y-384),2000-norm.z*20);\r\n"
    " vec3 ldir = vec3(-(v.x-512),-(v.y-84),(100-norm.z*20));\r\n"
    " norm = normalize(norm);\r\n"
    " ldir = normalize(ldir);\r\n"
    " vdir = normalize(vdir);\r\n"
    " vec3 R = reflect(ldir,norm);\r\n"
    " float spec = max(dot(-R,vdir),0.0);\r\n"
    " float lite = dot(norm,ldir)*0.3;\r\n"
    " norm.y *= -1.0;\r\n"
    " vec4 colorBG = texture2D(BG, vec2(v.x/1024,1.0-v.y/768)+refract(-vdir,-norm,0.98).st/(vdir.z*10.0));\r\n"
    " gl_FragColor = gl_Color*lite+colorBG*norm.z+0.75*pow(spec,25.0);\r\n"
    " gl_FragColor.a = color.a;\r\n"
    "}";

static_assert(sizeof(glassVertexSource) - 1 == 177);
static_assert(sizeof(glassFragmentSource) - 1 == 751);

GLuint glassProgram = 0;
GLint colorTextureLocation = -1;
GLint bgLocation = -1;

namespace {

// The texts mix integer constants into float expressions ("color.r*2"), which
// GLSL 1.10 refuses and 1.20 accepts. The directive goes in as a string of its
// own so the texts stay exactly as they are.
const char versionDirective[] = "#version 120\n";

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// The line of a compiler's or linker's log that names the problem: the first
// that says "error", else the first that says anything.
std::string firstError(const std::string& log)
{
    std::string first;
    std::size_t begin = 0;
    while (begin < log.size()) {
        std::size_t end = log.find('\n', begin);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(begin, end - begin);
        const std::size_t from = line.find_first_not_of(" \t\r");
        const std::size_t to = line.find_last_not_of(" \t\r");
        line = from == std::string::npos ? "" : line.substr(from, to - from + 1);
        if (line.find("error") != std::string::npos) return line;
        if (first.empty()) first = line;
        begin = end + 1;
    }
    return first.empty() ? "(the driver gives no reason)" : first;
}

bool compiled(GLuint shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

GLuint compileShader(GLenum type, const char* text, GLint length, const char* what)
{
    const GLuint shader = glCreateShader(type);
    const GLchar* strings[2] = {versionDirective, text};
    const GLint lengths[2] = {static_cast<GLint>(sizeof(versionDirective) - 1), length};
    glShaderSource(shader, 2, strings, lengths);
    glCompileShader(shader);
    if (!compiled(shader))
        FatalError("the glass %s shader does not compile: %s", what, firstError(shaderLog(shader)).c_str());
    return shader;
}

}  // namespace

GLuint linkGlassProgram(const char* vertexText, GLint vertexLength, const char* fragmentText, GLint fragmentLength)
{
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexText, vertexLength, "vertex");
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentText, fragmentLength, "fragment");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // A driver with a shader cache may skip a compile it believes it has
        // seen succeed and compile only when linking misses the cache; a
        // compile that fails then leaves the linker complaining about the
        // empty result. The shader's own log has the real cause.
        if (!compiled(vertexShader))
            FatalError("the glass vertex shader does not compile: %s", firstError(shaderLog(vertexShader)).c_str());
        if (!compiled(fragmentShader))
            FatalError("the glass fragment shader does not compile: %s", firstError(shaderLog(fragmentShader)).c_str());
        FatalError("the glass program does not link: %s", firstError(programLog(program)).c_str());
    }
    return program;
}

void buildGlassProgram()
{
    glassProgram = linkGlassProgram(glassVertexSource, static_cast<GLint>(std::strlen(glassVertexSource)),
                                    glassFragmentSource, static_cast<GLint>(std::strlen(glassFragmentSource)));
    glUseProgram(glassProgram);
    colorTextureLocation = glGetUniformLocation(glassProgram, "colorTexture");
    bgLocation = glGetUniformLocation(glassProgram, "BG");
    // An unused sampler may be optimised away; its location is then -1 and there
    // is nothing to bind.
    if (colorTextureLocation != -1) glUniform1i(colorTextureLocation, 0);
    if (bgLocation != -1) glUniform1i(bgLocation, 1);
}
