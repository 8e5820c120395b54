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

GLuint compileShader(GLenum type, const char* text, GLint length, const char* what)
{
    const GLuint shader = glCreateShader(type);
    const GLchar* strings[2] = {versionDirective, text};
    const GLint lengths[2] = {static_cast<GLint>(sizeof(versionDirective) - 1), length};
    glShaderSource(shader, 2, strings, lengths);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) FatalError("the glass %s shader does not compile:\n%s", what, shaderLog(shader).c_str());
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
    if (linked != GL_TRUE) FatalError("the glass program does not link:\n%s", programLog(program).c_str());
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
